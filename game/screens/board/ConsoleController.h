// The two halves of every console: LogView keeps a text control scrolled over the game's log, and
// ConsoleController switches between the log and the network chat, keeps the chat scrolled and
// sends a typed chat line on Enter. Both follow the newest lines until the player scrolls away,
// and follow them again once the player scrolls back to the end. The small consoles of the boards
// have no scroll bar; the large console drives its bar through them.
#pragma once

class Doc;
class PActionEvent;
class PButton;
class PControl;
class PKeyEvent;
class Player;
class PScroll;

// The owner's direct child of that name. A screen whose layout script left out a control it needs
// cannot work: PException naming both.
PControl& RequiredChild(PControl& owner, const char* name);

// Where a console's view stands over its lines, and the optional scroll bar that moves it.
struct ConsoleScroll
{
    PScroll* bar = nullptr; // the owner's child, or none
    int firstLine = 0;
    // -1 until the bar has a position.
    int lastBarPos = -1;
    // The player scrolled away from the newest lines.
    bool notAtEnd = false;
    // A scroll call moved the first line; the bar follows it.
    bool changed = false;

    // Brings the bar and the view together over lastPage + 1 possible first lines: a scroll call
    // moves the bar, a moved bar moves the view. Then a view that follows the newest lines
    // starts at endLine.
    void Follow(int lastPage, int endLine);
};

class LogView
{
public:
    LogView() = default;
    LogView(const LogView&) = delete;
    LogView& operator=(const LogView&) = delete;
    virtual ~LogView() = default;

    void Init(PControl* text, int visibleLines, PScroll* scroll);
    // Follows the bar or the newest lines while the log is shown, then shows the lines.
    void Refresh();
    void Scroll(int delta);
    // After the tab switched back to the log, the bar takes the log's position again.
    int OnTabSwitch(PActionEvent* event);

    // May be negative while the log is shorter than the view.
    int GetFirstLine() const { return m_view.firstLine; }
    bool IsFollowing() const { return !m_view.notAtEnd; }

private:
    PControl* m_text = nullptr; // the owner's child
    int m_visibleLines = 1;
    ConsoleScroll m_view;
};

class ConsoleController
{
public:
    ConsoleController() = default;
    ConsoleController(const ConsoleController&) = delete;
    ConsoleController& operator=(const ConsoleController&) = delete;
    virtual ~ConsoleController() = default;

    // The three controls are direct children of the owner.
    void Init(PControl* owner, const char* chatEdit, const char* chatText, const char* tabButton,
              int visibleLines, PScroll* scroll);
    // Shows the tab that is chosen; the chat tab exists only while a network session runs.
    void UpdateState();
    // "ChatSwitch" switches the tab: 1; every other source 0.
    int ActionPerformed(PActionEvent* event);
    // Enter sends the typed line; once the session has ended under this computer the line is
    // dropped and the chat says it was not sent.
    void KeyPressed(PKeyEvent* event);
    void Scroll(int delta);

    static bool IsChatAvailable();
    // The local seat that speaks: the current player when it is a local human, else the next
    // local human after it; before a game, this computer's seat in the lobby. Null when none.
    static Player* GetChatSender();

    // The first chat line shown; -1 once a scroll has come back to the newest lines.
    int GetFirstLine() const { return m_view.firstLine; }

    static constexpr const char* TAB_BUTTON = "ChatSwitch";

    // The pictures, hit mask and label of the tab button.
    struct TabPictures;

private:
    void ShowChat(Doc& doc);
    void SetTabPictures(const TabPictures& pictures);

    PControl* m_owner = nullptr;
    PControl* m_chatEdit = nullptr; // the owner's child
    PControl* m_chatText = nullptr; // the owner's child
    PButton* m_tabButton = nullptr; // the owner's child
    int m_visibleLines = 1;
    ConsoleScroll m_view{nullptr, -1};
    // The tab whose pictures the button shows: 1 chat, 0 log, -1 none yet.
    int m_tabShown = -1;
};
