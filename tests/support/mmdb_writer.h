#pragma once
// Writes small MaxMind DB files for tests: an IPv4 search tree with 24-bit
// records, a data section of country maps and the metadata map, so the
// country lookup is checked on a database whose every byte the test knows.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::test {

struct MmdbNetwork {
    std::uint32_t address = 0; // host byte order
    int prefix = 32; // 1..32
    std::string code; // ISO code stored for the network
    // Empty: the flat shape {"country_code": code} of the DB-IP lite files.
    // Otherwise the GeoIP2 shape {"country": {"iso_code": code, "names":
    // {"en": englishName}}}.
    std::string englishName;
};

struct MmdbFile {
    std::string bytes;
    std::size_t treeSize = 0; // the search tree's bytes at the start
    std::size_t dataStart = 0; // first byte of the data section
    std::size_t metadataAt = 0; // first byte of the metadata marker
};

// Later networks inside earlier ones override them for their addresses.
MmdbFile BuildCountryMmdb(const std::vector<MmdbNetwork>& networks);

// "a.b.c.d" in host byte order (the test's own spelling, no validation).
std::uint32_t Ip(const char* dotted);

bool WriteBinaryFile(const std::string& path, const std::string& bytes);

} // namespace tarvik::test
