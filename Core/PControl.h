// The base of every window, widget and game screen: a component that is a node of a tree. Each
// control owns its children in the order they were added, knows its parent, remembers one child as
// its focus child (which receives keys, releases, clicks, drags and actions) and one as its hover
// child, and listens to every kind of event. Events travel down the chain of focus children; the
// control at its end turns a press and a release into a click, and a click into an action (700)
// that the screens above receive.
//
// Rects are relative to the parent's origin; a control without a parent has its rect in the
// virtual screen of 1024 by 768 units. Drawing multiplies by the render system's scale.
#pragma once

#include <cstdint>

#include "Core/PArraySTL.h"
#include "Core/PComponent.h"
#include "Core/PEvent.h"
#include "Core/PFont.h"
#include "Core/PFrameListener.h"
#include "Core/PLang.h"

class PMask;

class PControl : public PComponent,
                 public PFrameListener,
                 public PMouseListener,
                 public PActionListener,
                 public PKeyListener,
                 public PMouseMotionListener
{
public:
    PControl();
    // With a parent, the control becomes its parent's last child at once.
    PControl(PControl* parent, const char* name, const PRect& rect);
    // Deletes the mask and the children (first-added first, each with its subtree), then leaves
    // the parent's child list.
    ~PControl() override;

    // The tree.

    // Appends to the child list; the child's parent field is left as it is.
    void AddDescendant(PControl* child);
    // Takes a child out of the list (it is not deleted). A focus child passes the focus to the
    // child before it (none when it was the first); a hover child leaves no hover child. A control
    // that is not a child changes nothing.
    virtual void RemoveDescendant(PControl* child);
    void RemoveDescendantByName(const char* name);
    // The first direct child with exactly that name, or null; grandchildren are not searched.
    PControl* GetDescendant(const char* name);
    PControl* GetControl(const char* name) { return GetDescendant(name); }
    PArraySTL<PControl*>& GetDescendants() { return m_children; }
    uint32_t GetDescendantCount() const { return m_children.GetSize(); }

    void SetParent(PControl* parent) { m_parent = parent; }
    PControl* GetParent() const { return m_parent; }
    PControl* GetHover() const { return m_hover; }
    // Stores the pointer, nothing else.
    virtual void SetFocus(PControl* child) { m_focus = child; }
    virtual PControl* GetFocus() { return m_focus; }

    // Fills the control with children by running a screen script; the script's controls become
    // children of this control. Defined with the screen-script binding.
    void CreateWnd(const char* file);

    // Geometry and hit testing.

    // The absolute position of the control's left-top corner.
    PVector2 GetOrigin() const override;
    // r, relative to this control's parent, moved into the virtual screen.
    PRect GetAbsoluteRect(const PRect& r) const override;
    // With a mask, the mask's visible rect moved by the control's corner; else the rect.
    PRect GetVisibleRect() const override;
    // 0 when hidden, unpickable or outside the absolute rect (edges inclusive); inside, 1 or,
    // with a mask, the mask's bit under the point.
    int PtInObject(const PVector2& p) const override;
    // The last-added direct child that answers PtInObject, or null.
    virtual PControl* GetControlFromPt(const PVector2& p);
    void Move(const PVector2& d) { GetRect().Move(d); }
    // Moves the control so that its absolute corner lands on p.
    virtual void MoveTo(const PVector2& p);

    // Replaces the mask (null removes it). A failed load throws PException and leaves no mask.
    void SetMask(const char* file);
    PMask* GetMask() const { return m_mask; }

    // Text.

    // Null stores an empty text.
    void SetText(const char* text);
    // The text field holds a language key from now on.
    void SetTextKey(const char* key);
    // The stored text, or the key.
    PString GetText() const { return m_text; }
    int IsTextKey() const { return m_textIsKey ? 1 : 0; }
    // The text of the first item of the current language with exactly that key; the key itself
    // when no language is current or no item matches (empty for null).
    static PString GetString(const char* key);

    void SetFontDesc(const PFontDesc& font) { m_font = font; }
    const PFontDesc& GetFontDesc() const { return m_font; }
    void SetFontColor(const PRGBA& colour) { m_fontColour = colour; }
    PRGBA GetFontColor() const { return m_fontColour; }
    void SetFontColorDisabled(const PRGBA& colour) { m_fontColourDisabled = colour; }
    PRGBA GetFontColorDisabled() const { return m_fontColourDisabled; }
    void SetTextAlign(PFONT_HALIGN horizontal, PFONT_VALIGN vertical)
    {
        m_halign = horizontal;
        m_valign = vertical;
    }
    PFONT_HALIGN GetTextHAlign() const { return m_halign; }
    PFONT_VALIGN GetTextVAlign() const { return m_valign; }
    void SetTextOffset(const PVector2& offset) { m_textOffset = offset; }
    PVector2 GetTextOffset() const { return m_textOffset; }
    void SetFrameColor(const PRGBA& colour) { m_frameColour = colour; }
    PRGBA GetFrameColor() const { return m_frameColour; }

    // Language keys of the tool tip's body and title.
    void SetToolTipText(const char* key) { m_toolTipText = key; }
    void SetToolTipTitle(const char* key) { m_toolTipTitle = key; }
    PString GetToolTipText() const { return m_toolTipText; }
    PString GetToolTipTitle() const { return m_toolTipTitle; }
    // The texts under point: the deepest control with a tool tip wins (the hover child stands in
    // when no child is under the point). Non-zero when text or title is not empty.
    virtual int GetToolTip(const PVector2& point, PString& text, PString& title);

    // Sound names (null stores an empty name): played through PWindowMgr::PlaySnd when the
    // control is pressed, and by the edit box on typing.
    void SetMousePressedSound(const char* name) { m_mousePressedSound = name; }
    void SetKeyPressedSound(const char* name) { m_keyPressedSound = name; }
    PString GetMousePressedSound() const { return m_mousePressedSound; }
    PString GetKeyPressedSound() const { return m_keyPressedSound; }

    // Clocks, in milliseconds.

    float GetAnimCounterVal() const { return m_animCounter; }
    void ResetAnimCounterVal(float value) { m_animCounter = value; }
    float GetBlinkClock() const { return m_blinkClock; }
    // 1.0, or with PCS_ALPHA_BLINK a pulse through 0.5, 1, 0.5 and 0 every second.
    virtual float GetAlpha();

    // Frame, refresh and drawing.

    // The clocks advance, then every child in list order receives the frame; the pass over the
    // children stops when one of them adds or removes a sibling.
    void OnLoop(float dt) override;
    // Refreshes the children in list order.
    virtual void UpdateState();
    // Refreshes, then unless hidden draws the text, the children in list order and, in debug
    // mode, the outline of the visible rect.
    void Render() override;

    // Events: each forwards to the focus child, except where the control ends the chain.

    // The control under the point (unless disabled) becomes the focus child and gets the press;
    // then the control's own press sound plays.
    void MousePressed(PMouseEvent* event) override;
    // At the end of the chain: a release over the control posts a click (500).
    void MouseReleased(PMouseEvent* event) override;
    // Only the primary button, over an enabled control; at the end of the chain it posts an
    // action (700) with the action string.
    void MouseClicked(PMouseEvent* event) override;
    void MouseEntered(PMouseEvent* /*event*/) override {}
    void MouseExited(PMouseEvent* /*event*/) override {}
    void MouseDoubleClicked(PMouseEvent* event) override;
    // Tracks the hover child among the direct children, posting exited (505) and entered (504);
    // not passed on.
    void MouseMoved(PMouseEvent* event) override;
    void MouseDragged(PMouseEvent* event) override;
    void KeyClicked(PKeyEvent* event) override;
    void KeyPressed(PKeyEvent* event) override;
    void KeyReleased(PKeyEvent* event) override;
    // The focus child's answer, or 0.
    int ActionPerformed(PActionEvent* event) override;

    // The texts of every control and of the game.
    static PLangMgr mLangMgr;
    // Every control outlines its visible rect.
    static bool DebugMode;

    // The animation counter stops here.
    static constexpr float ANIM_COUNTER_LIMIT = 10000.0f;
    // Extra room that the word wrap gives a line, in device pixels.
    static constexpr float WRAP_SLACK = 4.0f;
    // The word-wrap width, in device pixels, of text in a control of that width (virtual units):
    // the wrap measures glyphs at their drawn size and gives the line the slack.
    static uint32_t WrapWidth(float width);
    // The text word-wrapped for a control of that width, only its last keep lines, each ended by
    // a line break; a text ending in a line break has no empty last line.
    static PString LastWrappedLines(const PFontDesc& font, const char* text, float width,
                                    uint32_t keep);

protected:
    // Gives the event a source name (a control's name) and queues it with the event processor's
    // high-level queue; without a processor the event is deleted.
    static void Post(PEvent* event, const PString& source);
    // Whether children were added or removed since the frame pass began.
    bool ChildrenChanged() const { return m_childrenChanged; }

private:
    // Draws the stored text (or the key's text) into the visible rect.
    void RenderText();
    // The left edge, right edge or centre of r by the horizontal alignment.
    float AnchorX(const PRect& r) const;
    // One line aligned by the font at the anchor of r.
    void RenderTextNoWrapping(PFontObjMgr& fonts, const PString& text, const PRect& r,
                              const PRGBA& colour);
    // A mouse event that copies position, deltas and button of e, for posting.
    static PMouseEvent* CopyMouseEvent(uint32_t id, const PMouseEvent& e);

    PArraySTL<PControl*> m_children; // owned
    bool m_childrenChanged = false;
    PControl* m_parent = nullptr; // not owned
    PControl* m_focus = nullptr;  // one of the children
    PControl* m_hover = nullptr;  // one of the children
    PFontDesc m_font = PFontDesc::PFD_TAHOMA12;
    PRGBA m_fontColour = PRGBA::WHITE;
    PRGBA m_fontColourDisabled = PRGBA::GRAY;
    PString m_text;
    bool m_textIsKey = false;
    PFONT_HALIGN m_halign = PFONT_HALIGN_CENTER;
    PFONT_VALIGN m_valign = PFONT_VALIGN_MIDDLE;
    PVector2 m_textOffset = PVector2::ZERO;
    PMask* m_mask = nullptr; // owned
    PString m_toolTipText;
    PString m_toolTipTitle;
    PString m_mousePressedSound;
    PString m_keyPressedSound;
    float m_animCounter = 0.0f;
    float m_blinkClock = 0.0f;
    PRGBA m_frameColour = PRGBA::WHITE;
};
