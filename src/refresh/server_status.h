#pragma once
// The server-status picture of a server row, and which view modes show
// servers.

#include "data/clan_server.h"
#include "refresh/view_mode.h"

#include <string>
#include <vector>

namespace tarvik {

class ClanDocument;

// Row pictures (indexes into the view's small picture strip).
enum ServerPicture : int {
    kPictureQuiet = 0, // row is not rewritten by a refresh
    kPictureNoAnswer = 1,
    kPictureFreeSlot = 2,
    kPictureFull = 3,
    kPictureMemberPlaying = 6,
};

// The nicknames of the document's members, lower-cased and trimmed, in
// member order (read on the thread that owns the document).
std::vector<std::string> MemberNicknames(const ClanDocument& doc);

// The first rule that fits: a member playing (some player's lower-cased
// name contains a nickname of nicknames, already lower-cased and trimmed;
// an empty nickname matches any player) 6; "TIMEOUT" 1; then, for at most
// 32 slots and fewer than 33 players: ping over 800 1, full 3, ping over 10
// with a free slot 2; otherwise 0.
int ServerStatusPicture(const std::vector<std::string>& nicknames, const ClanServer& server);
int ServerStatusPicture(const ClanDocument& doc, const ClanServer& server);

} // namespace tarvik
