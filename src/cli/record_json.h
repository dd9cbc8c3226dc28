#pragma once
// Records as JSON for tarvik-cli. Record texts are 8-bit bytes: in JSON each
// byte 0-255 is the code point U+0000-U+00FF, so every text round-trips.
// A key missing on input leaves the record's default value.

#include "data/clan_document.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <string>

namespace tarvik::cli {

QJsonValue Text(const std::string& bytes);
std::string Bytes(const QJsonValue& value);

// serverKeys: name, address, ip, port, location, map, players, spare1,
// spare2; withQuery adds ping, playerCount, maxPlayers, rules, playerList.
QJsonObject ServerToJson(const ClanServer& s, bool withQuery = false);
ClanServer ServerFromJson(const QJsonObject& o);
// withQuery adds number, frags, time, ping (a queried player).
QJsonObject MemberToJson(const ClanMember& m, bool withQuery = false);
ClanMember MemberFromJson(const QJsonObject& o);
QJsonObject WarToJson(const ClanWar& w);
ClanWar WarFromJson(const QJsonObject& o);
QJsonObject LinkToJson(const ClanLink& l);
ClanLink LinkFromJson(const QJsonObject& o);
QJsonObject GameOptionToJson(const GameOption& g, bool reveal);
GameOption GameOptionFromJson(const QJsonObject& o);

// The clan document: members, wars, frequentServers, links, the texts,
// gameOption, player, selectedServer.
QJsonObject ClanToJson(ClanDocument& doc, bool reveal);
void ClanFromJson(const QJsonObject& o, ClanDocument& doc);

// Reads a JSON file; false with a reason on failure.
bool ReadJsonFile(const std::string& path, QJsonDocument& out, std::string& reason);
// Prints a JSON document pretty-printed to stdout.
void PrintJson(const QJsonDocument& doc);

// Loads a clan file into doc without touching the settings store or the
// server-list file; false with a reason when missing or damaged.
bool LoadClanFile(const std::string& path, ClanDocument& doc, std::string& reason);

} // namespace tarvik::cli
