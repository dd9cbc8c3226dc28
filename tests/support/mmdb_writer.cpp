/*
 * Builds a country database in memory. Each network's record is appended to one data string while
 * its address bits are threaded through a binary tree; the tree is turned into bytes only
 * afterwards, because its numbers depend on the final node count. The output order is tree,
 * sixteen zero bytes, data, marker, metadata. Control writes the type and size in front of a
 * value, and String and Unsigned build on it.
 */
#include "mmdb_writer.h"

#include <array>
#include <cstdio>
#include <fstream>

namespace tarvik::test {

namespace {

// Data section types.
enum : int { kPointer = 1, kString = 2, kUint16 = 5, kUint32 = 6, kMap = 7, kUint64 = 9, kArray = 11 };

void Control(std::string& out, int type, std::size_t size)
{
    // Three bits hold types up to 7. A higher type leaves them 0 and puts type - 7 in the next
    // byte, so kArray (11) is written as 4.
    const int typeBits = type <= 7 ? type : 0;
    int sizeBits;
    std::string extra;
    if (size < 29) {
        sizeBits = int(size);
    } else if (size < 29 + 256) {
        sizeBits = 29;
        extra += char(size - 29);
    } else if (size < 285 + 65536) {
        sizeBits = 30;
        // Each longer form counts from where the shorter one ends: size 300 is stored as 15, in
        // the bytes 00 0F.
        const std::size_t v = size - 285;
        extra += char(v >> 8);
        extra += char(v);
    } else {
        sizeBits = 31;
        const std::size_t v = size - 65821;
        extra += char(v >> 16);
        extra += char(v >> 8);
        extra += char(v);
    }
    out += char((typeBits << 5) | sizeBits);
    if (type > 7)
        out += char(type - 7);
    // The size bytes must come after the extended type byte, which is why they are held back in
    // extra.
    out += extra;
}

void String(std::string& out, const std::string& s)
{
    Control(out, kString, s.size());
    out += s;
}

// Big-endian without leading zero bytes, so 24 takes one byte and 0 takes none: its control byte
// with size 0 is the whole value.
void Unsigned(std::string& out, int type, std::uint64_t v)
{
    std::string be;
    for (; v != 0; v >>= 8)
        be.insert(be.begin(), char(v & 0xff));
    Control(out, type, be.size());
    out += be;
}

std::string CountryRecord(const MmdbNetwork& n)
{
    std::string out;
    if (n.englishName.empty()) {
        Control(out, kMap, 1);
        String(out, "country_code");
        String(out, n.code);
        return out;
    }
    Control(out, kMap, 1);
    String(out, "country");
    Control(out, kMap, 2);
    String(out, "iso_code");
    String(out, n.code);
    String(out, "names");
    Control(out, kMap, 1);
    String(out, "en");
    String(out, n.englishName);
    return out;
}

// A record is a node index, nothing, or one of the data records.
struct Record {
    enum Kind { Empty, Node, Data } kind = Empty;
    // For Node an index into nodes, for Data an index into offsets; neither is a file position
    // yet.
    std::size_t value = 0;
};

} // namespace

std::uint32_t Ip(const char* dotted)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(dotted, "%u.%u.%u.%u", &a, &b, &c, &d);
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// List wide networks before the narrow ones inside them. A wide one added later replaces the link
// to the narrower branch, and its answers are lost.
MmdbFile BuildCountryMmdb(const std::vector<MmdbNetwork>& networks)
{
    std::vector<std::array<Record, 2>> nodes(1);
    std::string data;
    std::vector<std::size_t> offsets;
    for (const auto& n : networks) {
        offsets.push_back(data.size());
        data += CountryRecord(n);
        std::size_t node = 0;
        for (int bit = 0; bit < n.prefix; ++bit) {
            const int side = (n.address >> (31 - bit)) & 1;
            if (bit == n.prefix - 1) {
                nodes[node][side] = {Record::Data, offsets.size() - 1};
                break;
            }
            Record& r = nodes[node][side];
            if (r.kind != Record::Node) {
                // A wider network ending here goes on below both halves.
                const Record inherited = r;
                // The copy is taken first because push_back may move the nodes and leave r
                // dangling; for the same reason the parent is indexed again below.
                nodes.push_back({inherited, inherited});
                nodes[node][side] = {Record::Node, nodes.size() - 1};
            }
            node = nodes[node][side].value;
        }
    }

    const std::size_t nodeCount = nodes.size();
    MmdbFile file;
    for (const auto& node : nodes)
        for (const Record& r : node) {
            // With 8 nodes, the first data record is written as 8 + 16 + 0 = 24; a reader takes
            // off the node count and the 16 to get data offset 0. The node count itself means "not
            // found".
            std::size_t v = r.kind == Record::Node ? r.value
                : r.kind == Record::Empty          ? nodeCount
                                                   : nodeCount + 16 + offsets[r.value];
            file.bytes += char(v >> 16);
            file.bytes += char(v >> 8);
            file.bytes += char(v);
        }
    file.treeSize = file.bytes.size();
    file.bytes += std::string(16, '\0');
    file.dataStart = file.bytes.size();
    file.bytes += data;
    file.metadataAt = file.bytes.size();
    file.bytes += std::string("\xAB\xCD\xEFMaxMind.com");

    std::string meta;
    // Must equal the number of key/value pairs written below.
    Control(meta, kMap, 9);
    String(meta, "node_count");
    Unsigned(meta, kUint32, nodeCount);
    String(meta, "record_size");
    Unsigned(meta, kUint16, 24);
    String(meta, "ip_version");
    Unsigned(meta, kUint16, 4);
    String(meta, "database_type");
    String(meta, "Tarvik-Test-Country");
    String(meta, "languages");
    Control(meta, kArray, 1);
    String(meta, "en");
    String(meta, "binary_format_major_version");
    Unsigned(meta, kUint16, 2);
    String(meta, "binary_format_minor_version");
    Unsigned(meta, kUint16, 0);
    String(meta, "build_epoch");
    Unsigned(meta, kUint64, 1767225600); // 2026-01-01
    String(meta, "description");
    Control(meta, kMap, 1);
    String(meta, "en");
    String(meta, "Countries for Tarvik's tests");
    file.bytes += meta;
    return file;
}

bool WriteBinaryFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace tarvik::test
