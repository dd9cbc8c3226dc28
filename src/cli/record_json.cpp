/*
 * Converts the clan's records to JSON and back, and reads and writes the files and output around
 * that. Texts pass through Text on the way out and Bytes on the way in, so stored 8-bit bytes
 * survive unchanged. Each reader starts from a default record and overwrites just the fields whose
 * keys are present, with the help of GetText and GetInt. ClanToJson and ClanFromJson put the
 * single-record converters together for a whole document. Key names are repeated in the writer and
 * the reader, so a renamed key has to change in both.
 */
#include "cli/record_json.h"

#include "data/categories.h"

#include <QFile>
#include <QJsonDocument>
#include <cstdio>

namespace tarvik::cli {

// The length is passed along, so a zero byte inside the text does not cut it short. Latin-1 maps
// byte 0xE9 to U+00E9, which Bytes turns back into 0xE9.
QJsonValue Text(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// Reverses Text. A value that is not a JSON string gives an empty result.
std::string Bytes(const QJsonValue& value)
{
    const QString s = value.toString();
    std::string out;
    out.reserve(std::size_t(s.size()));
    // Works on UTF-16 units: one above 0xFF has no byte and becomes '?', so the euro sign U+20AC
    // gives one '?' and a character stored as a surrogate pair gives two.
    for (QChar c : s)
        out.push_back(char(c.unicode() <= 0xFF ? c.unicode() : '?'));
    return out;
}

namespace {

// A missing key leaves the field alone, but a key that is present with a non-string value empties
// it, because Bytes returns an empty text for that.
void GetText(const QJsonObject& o, const char* key, std::string& field)
{
    if (o.contains(QLatin1String(key)))
        field = Bytes(o.value(QLatin1String(key)));
}

void GetInt(const QJsonObject& o, const char* key, int& field)
{
    // The field's current value is also toInt's fallback, so a value that is not a whole number,
    // such as "5" in quotes or 2.5, changes nothing.
    if (o.contains(QLatin1String(key)))
        field = o.value(QLatin1String(key)).toInt(field);
}

} // namespace

QJsonObject ServerToJson(const ClanServer& s, bool withQuery)
{
    QJsonObject o{
        {"name", Text(s.m_strName)},       {"address", Text(s.m_strAddress)},   {"ip", Text(s.m_strIP)},
        {"port", Text(s.m_strPort)},       {"location", Text(s.m_strLocation)}, {"map", Text(s.m_strMap)},
        {"players", Text(s.m_strPlayers)}, {"spare1", Text(s.m_strSpare1)},     {"spare2", Text(s.m_strSpare2)}};
    // The query results are for output only: ServerFromJson reads none of these keys. The text
    // "players" above and the number "playerCount" come from different fields, and the player
    // records go under "playerList" to keep the three apart.
    if (withQuery) {
        o["ping"] = s.m_nPing;
        o["playerCount"] = s.m_nPlayers;
        o["maxPlayers"] = s.m_nMaxPlayers;
        QJsonArray rules;
        for (const auto& r : s.m_rules)
            rules.append(Text(r));
        o["rules"] = rules;
        QJsonArray players;
        for (const auto& p : s.m_players)
            players.append(MemberToJson(p, true));
        o["playerList"] = players;
    }
    return o;
}

// Takes the nine stored texts; fields that only a query fills keep what a default ClanServer
// holds.
ClanServer ServerFromJson(const QJsonObject& o)
{
    ClanServer s;
    GetText(o, "name", s.m_strName);
    GetText(o, "address", s.m_strAddress);
    GetText(o, "ip", s.m_strIP);
    GetText(o, "port", s.m_strPort);
    GetText(o, "location", s.m_strLocation);
    GetText(o, "map", s.m_strMap);
    GetText(o, "players", s.m_strPlayers);
    GetText(o, "spare1", s.m_strSpare1);
    GetText(o, "spare2", s.m_strSpare2);
    return s;
}

QJsonObject MemberToJson(const ClanMember& m, bool withQuery)
{
    QJsonObject o{{"name", Text(m.m_strName)},
                  {"realName", Text(m.m_strRealName)},
                  {"email", Text(m.m_strEmail)},
                  {"webUrl", Text(m.m_strWebUrl)},
                  {"rank", Text(m.m_strRank)},
                  {"comment", Text(m.m_strComment)},
                  {"connection", Text(m.m_strConnection)},
                  {"skin", Text(m.m_strSkin)},
                  {"topColor", m.m_nTopColor},
                  {"bottomColor", m.m_nBottomColor}};
    if (withQuery) {
        o["number"] = m.m_nNumber;
        o["frags"] = m.m_nFrags;
        o["time"] = m.m_nTime;
        o["ping"] = m.m_nPing;
    }
    return o;
}

// Reads what MemberToJson writes without withQuery; number, frags, time and ping are ignored when
// present.
ClanMember MemberFromJson(const QJsonObject& o)
{
    ClanMember m;
    GetText(o, "name", m.m_strName);
    GetText(o, "realName", m.m_strRealName);
    GetText(o, "email", m.m_strEmail);
    GetText(o, "webUrl", m.m_strWebUrl);
    GetText(o, "rank", m.m_strRank);
    GetText(o, "comment", m.m_strComment);
    GetText(o, "connection", m.m_strConnection);
    GetText(o, "skin", m.m_strSkin);
    GetInt(o, "topColor", m.m_nTopColor);
    GetInt(o, "bottomColor", m.m_nBottomColor);
    return m;
}

// "result" is worked out by ResultText and has no counterpart in WarFromJson, so editing it in the
// JSON has no effect.
QJsonObject WarToJson(const ClanWar& w)
{
    return QJsonObject{{"number", w.m_nNumber},
                       {"enemy", Text(w.m_strEnemy)},
                       {"enemyFrags", w.m_nEnemyFrags},
                       {"homeFrags", w.m_nHomeFrags},
                       {"gameType", Text(w.m_strGameType)},
                       {"comment", Text(w.m_strComment)},
                       {"level", Text(w.m_strLevel)},
                       {"setting", Text(w.m_strSetting)},
                       {"result", QString::fromLatin1(w.ResultText())}};
}

ClanWar WarFromJson(const QJsonObject& o)
{
    ClanWar w;
    // This number does not last when the war goes into a document through ClanFromJson, because
    // AddWar assigns its own.
    GetInt(o, "number", w.m_nNumber);
    GetText(o, "enemy", w.m_strEnemy);
    GetInt(o, "enemyFrags", w.m_nEnemyFrags);
    GetInt(o, "homeFrags", w.m_nHomeFrags);
    GetText(o, "gameType", w.m_strGameType);
    GetText(o, "comment", w.m_strComment);
    GetText(o, "level", w.m_strLevel);
    GetText(o, "setting", w.m_strSetting);
    return w;
}

QJsonObject LinkToJson(const ClanLink& l)
{
    return QJsonObject{{"name", Text(l.m_strName)}, {"url", Text(l.m_strUrl)}};
}

ClanLink LinkFromJson(const QJsonObject& o)
{
    ClanLink l;
    GetText(o, "name", l.m_strName);
    GetText(o, "url", l.m_strUrl);
    return l;
}

QJsonObject GameOptionToJson(const GameOption& g, bool reveal)
{
    // Three stars replace a password unless reveal is set, while an empty one stays empty, so the
    // output still shows whether a password exists. Reading the output back needs reveal, since
    // GameOptionFromJson takes the text as it stands.
    const std::string password = reveal || g.m_strPassword.empty() ? g.m_strPassword : "***";
    return QJsonObject{{"rate", g.m_nRate},
                       {"pushLatency", g.m_nPushLatency},
                       {"noDelta", g.m_bNoDelta},
                       {"playerPredict", g.m_bPlayerPredict},
                       {"password", Text(password)},
                       {"noSkin", g.m_bNoSkin},
                       {"showEmail", g.m_bShowEmail},
                       {"spectator", g.m_bSpectator},
                       {"customConfig", Text(g.m_strCustomConfig)},
                       {"netGraph", g.m_bNetGraph}};
}

// The flags are int fields, written as numbers and read with GetInt. A JSON true or false is not a
// number and leaves the default in place.
GameOption GameOptionFromJson(const QJsonObject& o)
{
    GameOption g;
    GetInt(o, "rate", g.m_nRate);
    GetInt(o, "pushLatency", g.m_nPushLatency);
    GetInt(o, "noDelta", g.m_bNoDelta);
    GetInt(o, "playerPredict", g.m_bPlayerPredict);
    GetText(o, "password", g.m_strPassword);
    GetInt(o, "noSkin", g.m_bNoSkin);
    GetInt(o, "showEmail", g.m_bShowEmail);
    GetInt(o, "spectator", g.m_bSpectator);
    GetText(o, "customConfig", g.m_strCustomConfig);
    GetInt(o, "netGraph", g.m_bNetGraph);
    return g;
}

namespace {

struct TextField {
    const char* key;
    std::string ClanDocument::*field;
};
// One table serves both directions: ClanToJson writes and ClanFromJson reads the document's texts
// by walking it, so a new row adds a text to both. The member pointer is applied as doc.*t.field,
// which picks that row's string in the given document.
const TextField kDocTexts[] = {
    {"lastPath", &ClanDocument::m_strLastPath},
    {"smtpHost", &ClanDocument::m_strSmtpHost},
    {"email", &ClanDocument::m_strEmail},
    {"clanName", &ClanDocument::m_strClanName},
    {"clanWeb", &ClanDocument::m_strClanWeb},
    {"quakeCommand", &ClanDocument::m_strQuakeCommand},
    {"quakeDir", &ClanDocument::m_strQuakeDir},
    {"qwCommand", &ClanDocument::m_strQWCommand},
    {"hexenCommand", &ClanDocument::m_strHexenCommand},
    {"hexenDir", &ClanDocument::m_strHexenDir},
};

} // namespace

// Of the server lists only the frequent servers go out, and without query results. Reveal concerns
// the game options' password alone.
QJsonObject ClanToJson(ClanDocument& doc, bool reveal)
{
    QJsonObject o;
    QJsonArray members, wars, servers, links;
    for (const auto& m : doc.m_members)
        members.append(MemberToJson(m));
    for (const auto& w : doc.m_wars)
        wars.append(WarToJson(w));
    for (const auto& s : doc.GetCategoryList(IDS_FREQUENT_SERVERS).Servers())
        servers.append(ServerToJson(s));
    for (const auto& l : doc.m_links)
        links.append(LinkToJson(l));
    o["members"] = members;
    o["wars"] = wars;
    o["frequentServers"] = servers;
    o["links"] = links;
    for (const auto& t : kDocTexts)
        o[QLatin1String(t.key)] = Text(doc.*t.field);
    o["gameOption"] = GameOptionToJson(doc.m_gameOption, reveal);
    o["player"] = MemberToJson(doc.m_player);
    o["selectedServer"] = ServerToJson(doc.m_selectedServer);
    return o;
}

// Nothing is cleared first: list records are added to what doc already holds. A missing list, or
// one that is not an array, adds nothing, and an array element that is not an object becomes a
// default record.
void ClanFromJson(const QJsonObject& o, ClanDocument& doc)
{
    for (const auto& v : o.value("members").toArray())
        doc.AddMember(MemberFromJson(v.toObject()));
    for (const auto& v : o.value("wars").toArray())
        doc.AddWar(WarFromJson(v.toObject()));
    for (const auto& v : o.value("frequentServers").toArray())
        doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(ServerFromJson(v.toObject()));
    for (const auto& v : o.value("links").toArray())
        doc.AddLink(LinkFromJson(v.toObject()));
    for (const auto& t : kDocTexts)
        GetText(o, t.key, doc.*t.field);
    // These three records are replaced whole. If "gameOption" holds only "rate", the other options
    // go back to their defaults rather than keeping doc's values, unlike the texts above, which
    // stay when their key is missing.
    if (o.contains("gameOption"))
        doc.m_gameOption = GameOptionFromJson(o.value("gameOption").toObject());
    if (o.contains("player"))
        doc.m_player = MemberFromJson(o.value("player").toObject());
    if (o.contains("selectedServer"))
        doc.m_selectedServer = ServerFromJson(o.value("selectedServer").toObject());
}

// If the file cannot be opened, out is left alone; after a parse error it is a null document.
// Success says only that the JSON is well formed: the top level may be an array as well as an
// object, so the caller has to check.
bool ReadJsonFile(const std::string& path, QJsonDocument& out, std::string& reason)
{
    QFile f(QString::fromLocal8Bit(path.c_str()));
    if (!f.open(QIODevice::ReadOnly)) {
        reason = "cannot open " + path;
        return false;
    }
    QJsonParseError err{};
    out = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError) {
        reason = path + ": " + err.errorString().toStdString() + " at offset " + std::to_string(err.offset);
        return false;
    }
    return true;
}

void PrintJson(const QJsonDocument& doc)
{
    const QByteArray bytes = doc.toJson(QJsonDocument::Indented);
    // Written by length and not as a printf format, so a '%' in a record's text comes out
    // unchanged.
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

// Serialize does the reading, and it takes over the file's contents only once everything was read,
// so doc keeps its records when this returns false. No message box is shown; the caller gets the
// cause in reason.
bool LoadClanFile(const std::string& path, ClanDocument& doc, std::string& reason)
{
    std::string bytes;
    if (!Archive::ReadFile(path, bytes)) {
        reason = "cannot open " + path;
        return false;
    }
    try {
        Archive ar(std::move(bytes));
        doc.Serialize(ar);
    } catch (const ArchiveException& e) {
        reason = std::string("damaged file: ") + e.what();
        return false;
    }
    return true;
}

} // namespace tarvik::cli
