// tarvik-cli servers show / servers from-json

#include "cli/cli_command.h"
#include "cli/record_json.h"
#include "data/categories.h"
#include "data/server_list_file.h"

#include <QJsonDocument>
#include <memory>

namespace tarvik::cli {

namespace {

// Converts a server-list file to JSON and back. The file is a fixed sequence of lists, and both
// handlers walk it by position: ServersShow labels each list from ServerListFileOrder,
// ServersFromJson writes kServerListFileLists of them. The id and name in the JSON are not read
// back, so the place in the lists array decides which list a server lands in.
int ServersShow(const Args& args)
{
    if (args.size() != 1)
        return UsageError("servers show", "expected one server-list file");
    std::string bytes;
    if (!Archive::ReadFile(args[0], bytes))
        return Failure("cannot open " + args[0]);
    QJsonArray lists;
    // The JSON is printed only after this block, so a file that turns out damaged halfway leaves
    // no partial output.
    try {
        Archive ar(std::move(bytes));
        for (const auto& entry : ServerListFileOrder()) {
            ServerList list;
            list.Serialize(ar);
            QJsonArray servers;
            for (const auto& s : list.Servers())
                servers.append(ServerToJson(s));
            QJsonObject o;
            // An id of 0 marks a position without a category, so id and name are both null there.
            o["id"] = entry.id ? QJsonValue(entry.id) : QJsonValue(QJsonValue::Null);
            o["name"] =
                entry.id ? QJsonValue(QString::fromLatin1(CategoryName(entry.id))) : QJsonValue(QJsonValue::Null);
            o["servers"] = servers;
            lists.append(o);
        }
    } catch (const ArchiveException& e) {
        return Failure(std::string("damaged file: ") + e.what());
    }
    PrintJson(QJsonDocument(QJsonObject{{"lists", lists}}));
    return 0;
}

int ServersFromJson(const Args& args)
{
    if (args.size() != 2)
        return UsageError("servers from-json", "expected IN.json OUT.dat");
    QJsonDocument json;
    std::string reason;
    if (!ReadJsonFile(args[0], json, reason))
        return Failure(reason);
    if (!json.isObject())
        return Failure(args[0] + ": not a JSON object");
    const QJsonArray lists = json.object().value("lists").toArray();
    // Fewer lists are accepted, but more are refused, because the loop below would drop them.
    if (lists.size() > kServerListFileLists)
        return Failure(args[0] + ": more than 25 lists");
    Archive ar;
    // Writes every position, even those the JSON lacks: with 3 lists given, indexes 3 to 24 are
    // stored empty.
    for (int i = 0; i < kServerListFileLists; ++i) {
        ServerList list;
        if (i < lists.size())
            for (const auto& v : lists[i].toObject().value("servers").toArray())
                list.AddServer(ServerFromJson(v.toObject()));
        list.Serialize(ar);
    }
    if (!Archive::WriteFile(args[1], ar.Bytes()))
        return Failure("Unable to open selected file.");
    return 0;
}

CliCommand show("servers show", "servers show FILE.dat", "Print a server-list file as JSON", ServersShow);
CliCommand fromJson("servers from-json", "servers from-json IN.json OUT.dat", "Write a server-list file from JSON",
                    ServersFromJson);

} // namespace
} // namespace tarvik::cli
