// What the application's tests share: an application object without a window (the helpers and
// the document ask for one), a language whose texts are their keys behind "T:", a player data
// folder of the test's own, and a document host that records what the document asks of it.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Core/PControl.h"
#include "Core/PWin32App.h"
#include "game/app/Doc.h"
#include "support/TestFiles.h"

class BareApp : public QelLibApp
{
public:
    BareApp() : QelLibApp("test") {}
};

// Makes a language current with the texts of the keys, each given as {key, text}.
inline void UseLanguage(const std::vector<std::pair<std::string, std::string>>& texts)
{
    std::string text = "<Language> <Test>\n<CodePage> <1252>\n";
    for (const auto& [key, value] : texts)
    {
        text += "<" + key + "> <" + value + ">\n";
    }
    PControl::mLangMgr.Destroy();
    const uint32_t id = PControl::mLangMgr.AddLangFileFromBuffer(
        reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    PControl::mLangMgr.SetCurrentLang(id);
}

// Makes a language current whose text of each key is "T:" followed by the key.
inline void UseKeyLanguage(const std::vector<std::string>& keys)
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const std::string& key : keys)
    {
        texts.emplace_back(key, "T:" + key);
    }
    UseLanguage(texts);
}

// The player's files go into a scratch folder while it lives.
class UserFolder
{
public:
    UserFolder()
    {
        const char* const old = std::getenv("XDG_DATA_HOME");
        m_had = old != nullptr;
        m_old = old != nullptr ? old : "";
        setenv("XDG_DATA_HOME", m_folder.Path().c_str(), 1);
    }
    ~UserFolder()
    {
        if (m_had)
        {
            setenv("XDG_DATA_HOME", m_old.c_str(), 1);
        }
        else
        {
            unsetenv("XDG_DATA_HOME");
        }
    }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    // A path inside the program's own folder of the player's data.
    std::string operator/(const std::string& name) const { return m_folder / ("selvan/" + name); }

private:
    TempFolder m_folder;
    bool m_had = false;
    std::string m_old;
};

class RecordingHost : public DocHost
{
public:
    RecordingHost() { Doc::SetHost(this); }
    ~RecordingHost() { Doc::SetHost(nullptr); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    int32_t GetLastSyncCounter() const override { return lastSync; }
    void SendGameState() override { calls.push_back("send"); }
    bool IsNetworkActive() const override { return network; }
    bool HasNetworkSessionEnded() const override { return sessionEnded; }
    void CloseNetwork() override { calls.push_back("close"); }
    bool HasTutorialStep() const override { return tutorial; }
    void PlaySound(const char* name) override { calls.push_back(std::string("sound ") + name); }

    int32_t lastSync = -1;
    bool network = false;
    bool sessionEnded = false;
    bool tutorial = false;
    std::vector<std::string> calls;
};
