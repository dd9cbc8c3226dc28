/*
 * Turns the simulator's JSON text into a list of server settings and gives each server kind its
 * text name. ParseConfig hands each entry of "servers" to ParseServer, which passes its players on
 * to ParsePlayer; both first refuse unknown keys and then read the fields through small typed
 * readers. A reader leaves a field alone when its key is absent, so the defaults are those of the
 * structs in the header. The first problem stops the parse: the reason goes into the shared error
 * text and false travels up through every caller. The result is handed over only when the whole
 * configuration was accepted.
 */
#include "sim_config.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <initializer_list>

namespace tarvik::sim {

namespace {

// Turns each character into one byte, so U+00E9 becomes the single byte E9 and not the two bytes
// of UTF-8. Characters beyond U+FFFF are refused too, since each half of their surrogate pair is
// above 0xFF. The bytes gather in a local string, so out keeps its old value on failure.
bool Latin1(const QJsonValue& v, const char* key, std::string& out, std::string& error)
{
    if (!v.isString()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    const QString s = v.toString();
    std::string bytes;
    bytes.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() > 0xFF) {
            error = std::string("\"") + key + "\" holds a character above U+00FF";
            return false;
        }
        bytes.push_back(static_cast<char>(c.unicode()));
    }
    out = std::move(bytes);
    return true;
}

// Accepts a JSON number without a fraction from lo to hi, both included. The bounds are compared
// as doubles, which hold every bound used here exactly. key only serves the message, and out is
// written only on success.
bool Integer(const QJsonValue& v, const char* key, long long lo, long long hi, long long& out, std::string& error)
{
    // The fallback for a value that is not a number is itself not whole, so it could not pass for
    // a valid integer.
    const double d = v.toDouble(0.5);
    // The cast drops the fraction and the comparison shows whether there was one: 4.0 stays 4 and
    // passes, 4.5 becomes 4 and differs.
    if (!v.isDouble() || d != static_cast<double>(static_cast<long long>(d)) || d < lo || d > hi) {
        error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to "
            + std::to_string(hi);
        return false;
    }
    out = static_cast<long long>(d);
    return true;
}

// An absent key counts as success and keeps the field's default. The cast to T is not checked
// again, so lo and hi must lie within T's range, as 0 to 65535 does for the 16-bit port.
template <typename T>
bool IntField(const QJsonObject& o, const char* key, long long lo, long long hi, T& field, std::string& error)
{
    if (!o.contains(key))
        return true;
    long long v = 0;
    if (!Integer(o.value(key), key, lo, hi, v, error))
        return false;
    field = static_cast<T>(v);
    return true;
}

// An absent key succeeds without touching the field; a present one must pass Latin1, where an
// empty text is valid.
bool TextField(const QJsonObject& o, const char* key, std::string& field, std::string& error)
{
    return !o.contains(key) || Latin1(o.value(key), key, field, error);
}

// Takes only JSON true or false: 0, 1 and "true" are errors. An absent key keeps the default.
bool BoolField(const QJsonObject& o, const char* key, bool& field, std::string& error)
{
    if (!o.contains(key))
        return true;
    if (!o.value(key).isBool()) {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    field = o.value(key).toBool();
    return true;
}

// Makes a misspelt key an error instead of a silently used default. A new field therefore needs
// its key in the caller's list as well as a line that reads it. The comparison is case-sensitive,
// and what names the object in the message, as in: unknown key "nam" in a player.
bool OnlyKeys(const QJsonObject& o, std::initializer_list<const char*> known, const char* what, std::string& error)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const bool ok =
            std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == QLatin1String(k); });
        if (!ok) {
            error = std::string("unknown key \"") + it.key().toStdString() + "\" in " + what;
            return false;
        }
    }
    return true;
}

constexpr int kIntMax = 2147483647;
// Written as a subtraction because 2147483648 does not fit an int, so its negation would have a
// wider type.
constexpr int kIntMin = -2147483647 - 1;

// Fills p step by step, so after a failure it may be half filled; ParseServer then drops it.
bool ParsePlayer(const QJsonValue& v, std::size_t index, SimPlayer& p, std::string& error)
{
    if (!v.isObject()) {
        error = "a player must be an object";
        return false;
    }
    const QJsonObject o = v.toObject();
    if (!OnlyKeys(
            o,
            {"number", "name", "top", "bottom", "frags", "time", "ping", "skin", "address", "joinAfter", "leaveAfter"},
            "a player", error))
        return false;
    // Must come before the chain below, which replaces it only when "number" is given. The third
    // player listed thus gets number 2 by default.
    p.number = static_cast<int>(index);
    // The chain stops at the first field that fails, so error describes that field and no later
    // reader overwrites it.
    return IntField(o, "number", kIntMin, kIntMax, p.number, error) && TextField(o, "name", p.name, error)
        && IntField(o, "top", 0, 15, p.top, error) && IntField(o, "bottom", 0, 15, p.bottom, error)
        && IntField(o, "frags", kIntMin, kIntMax, p.frags, error) && IntField(o, "time", 0, kIntMax, p.time, error)
        && IntField(o, "ping", 0, kIntMax, p.ping, error) && TextField(o, "skin", p.skin, error)
        && TextField(o, "address", p.address, error) && IntField(o, "joinAfter", 0, kIntMax, p.joinAfter, error)
        && IntField(o, "leaveAfter", 0, kIntMax, p.leaveAfter, error);
}

// Expects s to hold the defaults, since absent keys leave their fields as they are and the lists
// are appended to. After a failure s may be partly filled, and ParseConfig discards it.
bool ParseServer(const QJsonValue& v, SimServerConfig& s, std::string& error)
{
    if (!v.isObject()) {
        error = "a server must be an object";
        return false;
    }
    const QJsonObject o = v.toObject();
    if (!OnlyKeys(o, {"kind",        "port",      "name",     "map",           "maxPlayers",
                      "playerCount", "address",   "players",  "rules",         "delayMs",
                      "lossRate",    "seed",      "faults",   "list",          "listOwn",
                      "perDatagram", "dropFirst", "jitterMs", "datagramLimit", "continuationDelayMs"},
                  "a server", error))
        return false;
    // A missing "kind" takes the first branch below, which agrees with the struct's own default.
    std::string kind = "quake";
    if (!TextField(o, "kind", kind, error))
        return false;
    if (kind == "quake")
        s.kind = SimKind::Quake;
    else if (kind == "quakeworld")
        s.kind = SimKind::QuakeWorld;
    else if (kind == "hexen2")
        s.kind = SimKind::Hexen2;
    else if (kind == "silent")
        s.kind = SimKind::Silent;
    else if (kind == "qwmaster")
        s.kind = SimKind::QuakeWorldMaster;
    else if (kind == "dpmaster")
        s.kind = SimKind::DarkPlacesMaster;
    else {
        error = "unknown kind \"" + kind + "\" (quake, quakeworld, hexen2, silent, qwmaster or dpmaster)";
        return false;
    }
    // The master keys are read whatever the kind, so an ordinary server that carries them is still
    // checked and accepted.
    if (!BoolField(o, "listOwn", s.listOwn, error) || !IntField(o, "perDatagram", 1, 5000, s.perDatagram, error))
        return false;
    if (o.contains("list")) {
        if (!o.value("list").isArray()) {
            error = "\"list\" must be an array of \"a.b.c.d:port\" texts";
            return false;
        }
        // This v hides the function's parameter, whose content was already taken into o.
        for (const QJsonValue& v : o.value("list").toArray()) {
            std::string entry;
            in_addr a{};
            if (!Latin1(v, "list", entry, error))
                return false;
            // Without a colon the port stays empty, and the first test below refuses the entry.
            const auto colon = entry.rfind(':');
            const std::string port = colon == std::string::npos ? "" : entry.substr(colon + 1);
            if (colon == std::string::npos || ::inet_pton(AF_INET, entry.substr(0, colon).c_str(), &a) != 1
                || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos
                || std::stol(port) > 65535) {
                error = "\"list\" entry \"" + entry + "\" is not a.b.c.d:port";
                return false;
            }
            // The entry is kept as text; the parsed address in a only served the check.
            s.list.push_back(std::move(entry));
        }
    }
    // Evaluation stops at the first field that fails, leaving its reason in error. The upper bound
    // of "seed" is a long long because it exceeds int, yet it still fits the unsigned field on
    // platforms with 32-bit int.
    if (!IntField(o, "port", 0, 65535, s.port, error) || !TextField(o, "name", s.name, error)
        || !TextField(o, "map", s.map, error) || !IntField(o, "maxPlayers", 0, 255, s.maxPlayers, error)
        || !IntField(o, "playerCount", -1, 255, s.playerCount, error) || !TextField(o, "address", s.address, error)
        || !IntField(o, "delayMs", 0, 600000, s.delayMs, error) || !IntField(o, "seed", 0, 4294967295LL, s.seed, error)
        || !IntField(o, "dropFirst", 0, kIntMax, s.dropFirst, error)
        || !IntField(o, "jitterMs", 0, 600000, s.jitterMs, error)
        || !IntField(o, "datagramLimit", 0, 65507, s.datagramLimit, error)
        || !IntField(o, "continuationDelayMs", 0, 600000, s.continuationDelayMs, error))
        return false;
    // One range cannot express "0 or at least 64", so the gap is closed here: 63 passes the reader
    // above and is refused now, while 0 keeps its meaning of a single datagram.
    if (s.datagramLimit != 0 && s.datagramLimit < 64) {
        error = "\"datagramLimit\" must be 0 or from 64 to 65507";
        return false;
    }
    // Read by hand because the integer reader would refuse a fraction such as 0.25. Both ends
    // count: 0 drops nothing by chance and 1 is allowed.
    if (o.contains("lossRate")) {
        const QJsonValue lr = o.value("lossRate");
        if (!lr.isDouble() || lr.toDouble() < 0 || lr.toDouble() > 1) {
            error = "\"lossRate\" must be a number from 0 to 1";
            return false;
        }
        s.lossRate = lr.toDouble();
    }
    if (o.contains("players")) {
        if (!o.value("players").isArray()) {
            error = "\"players\" must be an array";
            return false;
        }
        const QJsonArray a = o.value("players").toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            // A fresh player for each entry, so nothing carries over from the one before.
            SimPlayer p;
            if (!ParsePlayer(a.at(i), static_cast<std::size_t>(i), p, error))
                return false;
            s.players.push_back(std::move(p));
        }
    }
    if (o.contains("rules")) {
        if (!o.value("rules").isArray()) {
            error = "\"rules\" must be an array of [name, value] pairs";
            return false;
        }
        for (const QJsonValue& r : o.value("rules").toArray()) {
            // toArray gives an empty array for any other type, so taking the size is harmless
            // before the type test below.
            const QJsonArray pair = r.toArray();
            std::string name, value;
            if (!r.isArray() || pair.size() != 2) {
                error = "a rule must be a [name, value] pair";
                return false;
            }
            // The key argument is only label text here, giving messages such as: "rule name" must
            // be a string.
            if (!Latin1(pair.at(0), "rule name", name, error) || !Latin1(pair.at(1), "rule value", value, error))
                return false;
            // Rules are stored as a list of pairs, so their order and any repeated names survive.
            s.rules.emplace_back(std::move(name), std::move(value));
        }
    }
    if (o.contains("faults")) {
        if (!o.value("faults").isObject()) {
            error = "\"faults\" must be an object";
            return false;
        }
        const QJsonObject f = o.value("faults").toObject();
        if (!OnlyKeys(f,
                      {"closed", "wrongLength", "truncate", "duplicate", "oddHeader", "badPlayerLine", "garbage",
                       "silent", "endless", "otherSource", "endlessContinuation"},
                      "\"faults\"", error))
            return false;
        // Each fault is independent and stays false when absent. None is checked against the
        // server's kind, so one meant for masters is accepted on any server.
        if (!BoolField(f, "closed", s.faults.closed, error) || !BoolField(f, "wrongLength", s.faults.wrongLength, error)
            || !BoolField(f, "truncate", s.faults.truncate, error)
            || !BoolField(f, "duplicate", s.faults.duplicate, error)
            || !BoolField(f, "oddHeader", s.faults.oddHeader, error)
            || !BoolField(f, "badPlayerLine", s.faults.badPlayerLine, error)
            || !BoolField(f, "garbage", s.faults.garbage, error) || !BoolField(f, "silent", s.faults.silent, error)
            || !BoolField(f, "endless", s.faults.endless, error)
            || !BoolField(f, "otherSource", s.faults.otherSource, error)
            || !BoolField(f, "endlessContinuation", s.faults.endlessContinuation, error))
            return false;
    }
    return true;
}

} // namespace

// The reverse of the kind texts accepted in ParseServer, and the two must stay in step because
// tarvik-sim prints these names. The pointers refer to string literals, so callers need not free
// or copy them.
const char* KindName(SimKind kind)
{
    switch (kind) {
    case SimKind::Quake: return "quake";
    case SimKind::QuakeWorld: return "quakeworld";
    case SimKind::Hexen2: return "hexen2";
    case SimKind::Silent: return "silent";
    case SimKind::QuakeWorldMaster: return "qwmaster";
    case SimKind::DarkPlacesMaster: return "dpmaster";
    }
    // Reached only by a value outside the enumeration, as every named kind returns above.
    return "silent";
}

// On failure out keeps what it held before; on success its old content is replaced and error is
// left untouched. An empty "servers" array is valid and gives an empty list.
bool ParseConfig(const std::string& json, std::vector<SimServerConfig>& out, std::string& error)
{
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &perr);
    if (perr.error != QJsonParseError::NoError) {
        error = "bad JSON at offset " + std::to_string(perr.offset) + ": " + perr.errorString().toStdString();
        return false;
    }
    // A missing "servers" key yields an undefined value, which is no array, so it gets the same
    // message as a wrong type.
    if (!doc.isObject() || !doc.object().value("servers").isArray()) {
        error = "the configuration must be an object with a \"servers\" array";
        return false;
    }
    std::vector<SimServerConfig> servers;
    const QJsonArray a = doc.object().value("servers").toArray();
    for (qsizetype i = 0; i < a.size(); ++i) {
        SimServerConfig s;
        if (!ParseServer(a.at(i), s, error)) {
            // Puts the position, counted from 0, before the reason, as in: server 2: "port" must
            // be a whole number from 0 to 65535.
            error = "server " + std::to_string(i) + ": " + error;
            return false;
        }
        servers.push_back(std::move(s));
    }
    out = std::move(servers);
    return true;
}

} // namespace tarvik::sim
