#pragma once
// ClanDocument: the clan document. Holds the members, wars, links, the
// frequently used servers, the 29 category lists, the player's identity and
// game settings, the game directories and commands, and the clan and mail
// details. Stored in a clan file (.cla); the category lists live in the
// separate server-list file.

#include "data/clan_link.h"
#include "data/clan_member.h"
#include "data/clan_server.h"
#include "data/clan_war.h"
#include "data/document_observer.h"
#include "data/game_option.h"
#include "data/server_list.h"

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace tarvik {

class ClanDocument {
public:
    ClanDocument();
    ClanDocument(const ClanDocument&) = delete;
    ClanDocument& operator=(const ClanDocument&) = delete;
    ~ClanDocument();

    std::atomic<int> m_bFetching{0};
    GameOption m_gameOption;
    ClanMember m_player;
    std::string m_strQWCommand;
    std::string m_strQuakeCommand;
    std::string m_strQuakeDir;
    std::string m_strHexenCommand;
    std::string m_strHexenDir;
    std::string m_strClanWeb;
    std::string m_strClanName;
    std::string m_strEmail;
    std::string m_strSmtpHost;
    std::string m_strLastPath;
    std::vector<ClanMember> m_members;
    std::vector<ClanWar> m_wars;
    std::vector<ClanLink> m_links;
    ClanServer m_selectedServer;
    std::vector<std::string> m_extension;

    // Category lists.
    ServerList& GetCategoryList(int id);

    // Members (names compared without regard to case).
    int GetMemberCount() const { return int(m_members.size()); }
    ClanMember GetMember(int index) const { return m_members.at(std::size_t(index)); }
    void AddMember(const ClanMember& member) { m_members.push_back(member); }
    void SetMember(int index, const ClanMember& member);
    void RemoveMember(const std::string& name);
    int FindMember(const std::string& name) const;
    void SwapMembers(int a, int b);

    // Wars.
    int GetWarCount() const { return int(m_wars.size()); }
    ClanWar GetWar(int index) const { return m_wars.at(std::size_t(index)); }
    void AddWar(const ClanWar& war);
    int LastWarNumber() const;
    void SetWar(int index, const ClanWar& war);
    int FindWar(int number) const;
    void RemoveWar(int number);
    void SwapWars(int a, int b);

    // Links (URLs compared without regard to case).
    int GetLinkCount() const { return int(m_links.size()); }
    ClanLink GetLink(int index) const { return m_links.at(std::size_t(index)); }
    void AddLink(const ClanLink& link) { m_links.push_back(link); }
    void SetLink(int index, const ClanLink& link);
    int FindLink(const std::string& url) const;
    void RemoveLink(const std::string& url);
    void SwapLinks(int a, int b);

    // Life cycle.
    void ResetContents();
    // Stores the clan file, or loads it. Loading reads into fresh objects and
    // takes them over only when the whole file was read; on a damaged file it
    // throws ArchiveException and the document keeps what it had.
    void Serialize(Archive& ar);
    bool OnNewDocument();
    // Loads the server-list file, then the clan file at path. On failure
    // tells the user (message box), keeps the document as it was and returns
    // false. A damaged server-list file is reported but does not stop a good
    // clan file from opening.
    bool OnOpenDocument(const std::string& path);
    // Saves the clan file to path; false (after a message) on failure.
    bool OnSaveDocument(const std::string& path);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // Server-list file and derived lists.
    // Where the server-list file goes: the Quake directory when it can be
    // entered, else the user's data folder (UserServerListFilePath), which
    // unlike the temporary folder survives a reboot.
    std::string ServerListFilePath() const;
    // $XDG_DATA_HOME/tarvik/tkservers.dat (~/.local/share/tarvik/...).
    static std::string UserServerListFilePath();
    void SaveServerListFile();
    // Reads the server-list file named in the settings store. Returns false
    // (with a message) only when the file exists but is damaged; the lists
    // then keep what they held.
    bool LoadServerListFile();
    // The server-list file's bytes: all 25 lists in file order.
    std::string StoreServerLists();
    // Reads the first count lists of a server-list file's bytes into their
    // category lists (the spare lists included); all or nothing: false with
    // the reason when the bytes are damaged, and the lists keep what they had.
    bool LoadServerLists(std::string bytes, int count, std::string& reason);
    void ClassifyCtf();
    void ClassifyPainKeep();
    int FindServersWithPlayer(const std::string& text);
    int FindServersNamed(const std::string& text);

    // HTML pages: the plain writers ask for the file name first.
    void WriteMemberPage();
    void WriteWarPage();
    void WriteLinkPage();
    bool WriteMemberPageTo(const std::string& path) const;
    bool WriteWarPageTo(const std::string& path) const;
    bool WriteLinkPageTo(const std::string& path) const;

    // Views.
    void AddObserver(DocumentObserver* observer);
    void RemoveObserver(DocumentObserver* observer);
    void UpdateAllViews(DocumentObserver* sender, long hint = 0, void* hintObject = nullptr);

    // The last load failure's reason, for callers that print it.
    const std::string& LastError() const { return m_lastError; }

private:
    void LoadClanFile(Archive& ar);

    std::array<ServerList, 29> m_lists;
    std::vector<DocumentObserver*> m_observers;
    bool m_bModified = false;
    std::string m_lastError;
};

// Moves observer from the document in current to next (either may be null)
// and sets current to next.
inline void ObserveDocument(DocumentObserver* observer, ClanDocument*& current, ClanDocument* next)
{
    if (current)
        current->RemoveObserver(observer);
    current = next;
    if (current)
        current->AddObserver(observer);
}

} // namespace tarvik
