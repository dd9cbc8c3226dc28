// Countries of servers from a MaxMind DB file built by the test itself, the
// fixed answers the demo uses, and databases that are missing or damaged.

#include "mmdb_writer.h"
#include "query/country_lookup.h"
#include "temp_settings.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

using test::Ip;

// Each entry is a network address, its prefix length, the country code and a name. The private and
// loopback entries carry real codes, so a missing answer for them comes from the lookup and not
// from a gap in the data.
std::vector<test::MmdbNetwork> Networks()
{
    return {
        {Ip("89.160.20.112"), 28, "SE", ""},
        {Ip("216.160.83.56"), 29, "US", ""},
        {Ip("81.2.69.0"), 24, "GB", "Great Britain"}, // GeoIP2 shape with its own English name
        {Ip("202.0.0.0"), 8, "NZ", ""},
        {Ip("202.1.0.0"), 16, "au", ""}, // inside the /8, lower case in the file
        {Ip("10.0.0.0"), 8, "SE", ""}, // private: never asked for
        {Ip("127.0.0.0"), 8, "US", ""}, // loopback: never asked for
        {Ip("1.0.0.0"), 24, "X1", ""}, // not a country code
    };
}

class CountryDb : public testing::Test {
protected:
    void SetUp() override
    {
        // The built file stays in m_file because the damage tests change copies of its bytes,
        // using the offsets recorded with them.
        m_file = test::BuildCountryMmdb(Networks());
        m_path = m_settings.Path("countries.mmdb");
        ASSERT_TRUE(test::WriteBinaryFile(m_path, m_file.bytes));
    }
    // Writes a damaged variant beside the good file and returns its path, so that it can be used
    // directly in a table of cases.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_settings.Path(name);
        EXPECT_TRUE(test::WriteBinaryFile(path, bytes));
        return path;
    }
    test::TempSettings m_settings;
    test::MmdbFile m_file;
    std::string m_path;
};

TEST_F(CountryDb, AddressesGiveTheirCountryAndNothingElse)
{
    std::string error;
    auto db = CountryDatabase::Open(m_path, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->Type(), "Tarvik-Test-Country");
    // The lookup takes over ownership and db is empty afterwards, which is why Type() is read
    // before this line.
    CountryLookup lookup(std::move(db));
    EXPECT_TRUE(lookup.DatabaseOn());

    struct Case {
        const char* ip;
        const char* code; // nullptr: no country
        const char* name;
    } cases[] = {
        {"89.160.20.112", "SE", "Sweden"},
        {"89.160.20.127", "SE", "Sweden"}, // both ends of the /28
        {"89.160.20.111", nullptr, nullptr},
        {"89.160.20.128", nullptr, nullptr},
        {"216.160.83.60", "US", "United States"},
        {"81.2.69.255", "GB", "Great Britain"},
        {"202.200.1.1", "NZ", "New Zealand"},
        {"202.1.255.255", "AU", "Australia"},
        {"10.1.2.3", nullptr, nullptr},
        {"127.0.0.1", nullptr, nullptr},
        {"192.168.1.1", nullptr, nullptr},
        {"172.16.0.9", nullptr, nullptr},
        {"100.64.0.1", nullptr, nullptr},
        {"169.254.1.1", nullptr, nullptr},
        {"255.255.255.255", nullptr, nullptr},
        {"224.0.0.1", nullptr, nullptr},
        {"1.0.0.1", nullptr, nullptr},
        {"8.8.8.8", nullptr, nullptr}, // not in the file
        {"", nullptr, nullptr},
        {"localhost", nullptr, nullptr},
        {"89.160.20.112:26000", nullptr, nullptr},
        {"256.1.1.1", nullptr, nullptr},
        {"1.2.3", nullptr, nullptr},
        {"::1", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto country = lookup.Lookup(c.ip);
        if (!c.code) {
            EXPECT_FALSE(country) << c.ip << " gave " << country->code;
            continue;
        }
        ASSERT_TRUE(country) << c.ip;
        EXPECT_EQ(country->code, c.code) << c.ip;
        EXPECT_EQ(country->name, c.name) << c.ip;
    }
    // An address already in numeric form gives the same answer as its text.
    EXPECT_EQ(lookup.Lookup(Ip("89.160.20.113"))->code, "SE");
    // Unknown, private and malformed input is an ordinary miss: it neither turns the database off
    // nor leaves a message.
    EXPECT_TRUE(lookup.DatabaseOn());
    EXPECT_EQ(lookup.TakeMessage(), "");
}

TEST_F(CountryDb, FixedAnswersComeFirst)
{
    std::string error;
    CountryLookup lookup(CountryDatabase::Open(m_path, error));
    lookup.SetFixed(
        {{"127.0.0.1:26001", "se"}, {"127.0.0.1", "NZ"}, {"89.160.20.112", "FI"}, {"127.0.0.1:26009", "bad"}});
    EXPECT_EQ(lookup.Lookup("127.0.0.1", "26001"), (Country{"SE", "Sweden"}));
    EXPECT_EQ(lookup.Lookup("127.0.0.1", "26002")->code, "NZ");
    EXPECT_EQ(lookup.Lookup("127.0.0.1")->code, "NZ");
    EXPECT_FALSE(lookup.Lookup("127.0.0.1", "26009"));
    EXPECT_EQ(lookup.Lookup("89.160.20.112", "26000")->code, "FI");
    // No fixed answer matches .113, so the database is asked and its /28 gives SE.
    EXPECT_EQ(lookup.Lookup("89.160.20.113", "26000")->code, "SE");

    CountryLookup noDatabase;
    noDatabase.SetFixed({{"127.0.0.1:26001", "JP"}});
    EXPECT_EQ(noDatabase.Lookup("127.0.0.1", "26001"), (Country{"JP", "Japan"}));
    EXPECT_FALSE(noDatabase.Lookup("89.160.20.112"));
}

TEST_F(CountryDb, TheSettingNamesTheDatabase)
{
    // The setting must be written before FromSettings, which opens the database it names.
    // m_settings gives the test a settings file of its own.
    SettingsStore::WriteString("Internet", "CountryDatabase", m_path);
    auto lookup = CountryLookup::FromSettings();
    ASSERT_TRUE(lookup->DatabaseOn()) << lookup->TakeMessage();
    EXPECT_EQ(lookup->Database()->Path(), m_path);
    EXPECT_EQ(lookup->Lookup("216.160.83.56")->code, "US");
}

// A database that cannot be used turns the feature off with one message
// naming the file; lookups then find nothing and never fail.
TEST_F(CountryDb, MissingOrDamagedDatabasesTurnCountriesOff)
{
    // The bytes are computed rather than random so that each run tests the same file: 7919 leaves
    // 239 when divided by 256, so the first three are 0, 239 and 222.
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919) & 0xff);
    // The search tree is at the front of the file, so overwriting the first treeSize bytes leaves
    // the data and the metadata as they were.
    std::string brokenTree = m_file.bytes;
    for (std::size_t i = 0; i < m_file.treeSize; ++i)
        brokenTree[i] = '\xff'; // every record points far past the data
    // The metadata is at the end of the file. Cut out alone, it still describes a tree that is no
    // longer there.
    std::string metadataOnly = m_file.bytes.substr(m_file.metadataAt);

    const struct {
        const char* label;
        std::string path;
    } cases[] = {
        {"missing", m_settings.Path("no-such.mmdb")},
        {"empty", Write("empty.mmdb", "")},
        {"cut in half", Write("half.mmdb", m_file.bytes.substr(0, m_file.bytes.size() / 2))},
        {"cut inside the metadata", Write("cut.mmdb", m_file.bytes.substr(0, m_file.bytes.size() - 10))},
        {"garbage", Write("garbage.mmdb", garbage)},
        {"broken tree", Write("tree.mmdb", brokenTree)},
        {"metadata without tree", Write("meta.mmdb", metadataOnly)},
        {"a folder", m_settings.Dir()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_FALSE(CountryDatabase::Open(c.path, error));
        // The path must appear in the error, because the message for the user is checked for it as
        // well.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;

        SettingsStore::WriteString("Internet", "CountryDatabase", c.path);
        auto lookup = CountryLookup::FromSettings();
        // An unusable database does not make FromSettings fail; it still returns a lookup, which
        // is merely switched off and can be called as usual.
        EXPECT_FALSE(lookup->DatabaseOn());
        EXPECT_FALSE(lookup->Lookup("89.160.20.112"));
        const std::string message = lookup->TakeMessage();
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_EQ(lookup->TakeMessage(), ""); // shown once
    }
}

TEST_F(CountryDb, DamageFoundByALookupTurnsCountriesOffOnce)
{
    // The key of the /8's data record claims a length far past the end of
    // the file; no address probed on opening reaches it, so opening succeeds.
    const auto file = test::BuildCountryMmdb({{Ip("202.0.0.0"), 8, "NZ", ""}});
    std::string bytes = file.bytes;
    // Four bytes replace four, so the file keeps its size and every offset stays right; only the
    // data record is damaged.
    bytes.replace(file.dataStart + 1, 4, "\x5f\xff\xff\xff");
    const std::string path = Write("bad-data.mmdb", bytes);
    std::string error;
    auto db = CountryDatabase::Open(path, error);
    ASSERT_TRUE(db) << error;
    CountryLookup lookup(std::move(db));
    EXPECT_TRUE(lookup.DatabaseOn());
    EXPECT_EQ(lookup.TakeMessage(), "");
    // This lookup is the first to read the damaged record. It gives no country, switches the
    // database off and leaves the message that is fetched below.
    EXPECT_FALSE(lookup.Lookup("202.1.2.3"));
    EXPECT_FALSE(lookup.DatabaseOn());
    const std::string message = lookup.TakeMessage();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_EQ(lookup.TakeMessage(), "");
    EXPECT_FALSE(lookup.Lookup("202.1.2.3"));
}

TEST(CountryNames, CodesAndAddressClasses)
{
    EXPECT_EQ(CountryName("SE"), "Sweden");
    EXPECT_EQ(CountryName("de"), "Germany");
    EXPECT_EQ(CountryName("ZZ"), "");
    EXPECT_EQ(CountryName("SWE"), "");
    // The first number goes into the highest byte: 1, 2, 3, 4 becomes 0x01020304, whatever the
    // byte order of the machine.
    EXPECT_EQ(ParseIPv4("1.2.3.4"), 0x01020304u);
    EXPECT_FALSE(ParseIPv4(" 1.2.3.4"));
    EXPECT_TRUE(IsNonPublicIPv4(Ip("172.31.255.255")));
    EXPECT_FALSE(IsNonPublicIPv4(Ip("172.32.0.0")));
    EXPECT_FALSE(IsNonPublicIPv4(Ip("100.128.0.0")));
    EXPECT_TRUE(IsNonPublicIPv4(Ip("0.1.2.3")));
}

// The database scripts/deps installs, when it is there: it must answer in
// the shape the lookup reads.
TEST(ShippedCountryDatabase, AnswersForWellKnownAddresses)
{
    const std::string path = DefaultCountryDatabasePath();
    // The database is an optional download, so its absence skips the test instead of failing it. A
    // file that is there but cannot be opened does fail.
    if (!QFileInfo::exists(QString::fromStdString(path)))
        GTEST_SKIP() << "no database at " << path << " (scripts/deps installs it)";
    std::string error;
    auto db = CountryDatabase::Open(path, error);
    ASSERT_TRUE(db) << error;
    EXPECT_GE(db->BuildEpoch(), 1767225600u) << "older than 2026";
    // This asks the database directly, without the fixed answers that a CountryLookup would try
    // first.
    const auto google = db->Lookup("8.8.8.8");
    ASSERT_TRUE(google);
    EXPECT_EQ(google->code, "US");
    EXPECT_EQ(google->name, "United States");
}

} // namespace
} // namespace tarvik
