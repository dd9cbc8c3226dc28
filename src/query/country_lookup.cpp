/*
 * Finds the country of an IPv4 address, first in a fixed map and then in a MaxMind DB file.
 * CountryLookup parses the text address, drops non-public ones and passes the number in host byte
 * order to CountryDatabase, which searches the mapped file and checks the code it finds. A
 * database object comes only from Open, which runs trial lookups before handing it out. The first
 * broken structure met sets a damage flag that ends database lookups for good, and TakeMessage can
 * then report the reason.
 */
#include "query/country_lookup.h"

#include "platform/settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cstring>
#include <maxminddb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tarvik {

namespace {

bool IsUpperCode(const std::string& code)
{
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

// Only ASCII a to z change, whatever the locale; other bytes stay as they are and later fail
// IsUpperCode.
std::string UpperCase(std::string text)
{
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

} // namespace

std::string CountryName(const std::string& code)
{
    const std::string upper = UpperCase(code);
    // codeToTerritory also takes three-digit area codes, so only two letters are let through.
    if (!IsUpperCode(upper))
        return {};
    const QLocale::Territory t = QLocale::codeToTerritory(QString::fromLatin1(upper.c_str()));
    if (t == QLocale::AnyTerritory)
        return {};
    return QLocale::territoryToString(t).toStdString();
}

std::optional<std::uint32_t> ParseIPv4(const std::string& text)
{
    // inet_pton takes exactly four decimal parts, nothing around them.
    in_addr a{};
    if (text.empty() || text.size() > 15 || inet_pton(AF_INET, text.c_str(), &a) != 1)
        return std::nullopt;
    return ntohl(a.s_addr);
}

bool IsNonPublicIPv4(std::uint32_t a)
{
    struct Block {
        std::uint32_t base;
        int bits;
    };
    static const Block blocks[] = {
        {0x00000000, 8}, // "this network"
        {0x0A000000, 8}, // private
        {0x64400000, 10}, // shared address space (carrier NAT)
        {0x7F000000, 8}, // loopback
        {0xA9FE0000, 16}, // link-local
        {0xAC100000, 12}, // private
        {0xC0000000, 24}, // protocol assignments
        {0xC0000200, 24}, // documentation
        {0xC0A80000, 16}, // private
        {0xC6120000, 15}, // benchmarking
        {0xC6336400, 24}, // documentation
        {0xCB007100, 24}, // documentation
        {0xE0000000, 4}, // multicast
        {0xF0000000, 4}, // reserved and broadcast
    };
    for (const auto& b : blocks) {
        const std::uint32_t mask = ~std::uint32_t(0) << (32 - b.bits);
        if ((a & mask) == b.base)
            return true;
    }
    return false;
}

struct CountryDatabase::Impl {
    MMDB_s db{};
    bool open = false;
    ~Impl()
    {
        // Open sets the flag only after MMDB_open has succeeded, so a handle that never opened is
        // not closed.
        if (open)
            MMDB_close(&db);
    }
};

CountryDatabase::CountryDatabase(std::string path) : m_path(std::move(path)), m_impl(std::make_unique<Impl>())
{ }

CountryDatabase::~CountryDatabase() = default;

std::unique_ptr<CountryDatabase> CountryDatabase::Open(const std::string& path, std::string& error)
{
    error.clear();
    if (path.empty()) {
        error = "No country database is set.";
        return nullptr;
    }
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        error = "The country database " + path + " does not exist.";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<CountryDatabase> db(new CountryDatabase(path));
    const int status = MMDB_open(path.c_str(), MMDB_MODE_MMAP, &db->m_impl->db);
    if (status != MMDB_SUCCESS) {
        error = "The country database " + path + " cannot be read: " + MMDB_strerror(status) + ".";
        return nullptr;
    }
    // Set before the checks below, so that their early returns also release the file through
    // ~Impl.
    db->m_impl->open = true;
    const auto& meta = db->m_impl->db.metadata;
    if (meta.ip_version != 4 && meta.ip_version != 6) {
        error = "The country database " + path + " is not an IP address database.";
        return nullptr;
    }
    // A few lookups across the address space walk the tree and the data
    // section, so a file that is broken inside is refused now rather than
    // halfway through a refresh.
    for (const std::uint32_t probe : {0x01010101u, 0x08080808u, 0x51000001u, 0xC1000001u, 0xDF000001u}) {
        db->Lookup(probe);
        if (db->Damaged()) {
            error = db->DamageText();
            return nullptr;
        }
    }
    return db;
}

std::string CountryDatabase::Type() const
{
    const char* type = m_impl->db.metadata.database_type;
    return type ? type : "";
}

std::uint64_t CountryDatabase::BuildEpoch() const
{
    return m_impl->db.metadata.build_epoch;
}

std::string CountryDatabase::DamageText() const
{
    std::lock_guard lock(m_damageMutex);
    return m_damage;
}

std::optional<Country> CountryDatabase::Lookup(const std::string& ipv4) const
{
    const auto a = ParseIPv4(ipv4);
    if (!a)
        return std::nullopt;
    return Lookup(*a);
}

std::optional<Country> CountryDatabase::Lookup(std::uint32_t address) const
{
    if (m_damaged.load())
        return std::nullopt;
    // Records the first failure only. The flag flips while the mutex is held, so a thread that
    // sees it set and calls DamageText waits until the text is written.
    auto damaged = [this](int status) -> std::optional<Country> {
        std::lock_guard lock(m_damageMutex);
        if (!m_damaged.exchange(true))
            m_damage = "The country database " + m_path + " is damaged: " + MMDB_strerror(status) + ".";
        return std::nullopt;
    };

    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(address);
    int mmdbError = MMDB_SUCCESS;
    MMDB_lookup_result_s result =
        MMDB_lookup_sockaddr(&m_impl->db, reinterpret_cast<const sockaddr*>(&sin), &mmdbError);
    if (mmdbError != MMDB_SUCCESS)
        return damaged(mmdbError);
    if (!result.found_entry)
        return std::nullopt;

    // A string at one of the paths the common country databases use: the
    // flat "country_code" of the DB-IP lite files, "country" / "iso_code" of
    // the GeoIP2-shaped ones, their registered country as a fallback.
    auto text = [&](std::initializer_list<const char*> path, std::string& out, int& status) {
        // MMDB_aget_value reads keys up to a null pointer; the zeroed array supplies it for paths
        // of at most four parts.
        const char* p[5] = {};
        std::size_t n = 0;
        for (const char* part : path)
            p[n++] = part;
        MMDB_entry_data_s data{};
        status = MMDB_aget_value(&result.entry, &data, p);
        if (status != MMDB_SUCCESS || !data.has_data || data.type != MMDB_DATA_TYPE_UTF8_STRING)
            return false;
        // The string in the file has no terminating zero, so its length must come from data_size.
        out.assign(data.utf8_string, data.data_size);
        return true;
    };
    // Separates a broken file from a path that this record simply lacks; the latter lets the
    // search go on to the next layout.
    auto broken = [](int status) {
        return status == MMDB_INVALID_DATA_ERROR || status == MMDB_CORRUPT_SEARCH_TREE_ERROR
            || status == MMDB_OUT_OF_MEMORY_ERROR;
    };

    std::string code;
    int status = MMDB_SUCCESS;
    bool found = false;
    for (auto path :
         {std::initializer_list<const char*>{"country_code"}, std::initializer_list<const char*>{"country", "iso_code"},
          std::initializer_list<const char*>{"registered_country", "iso_code"}}) {
        found = text(path, code, status);
        if (broken(status))
            return damaged(status);
        if (found)
            break;
    }
    code = UpperCase(code);
    if (!found || !IsUpperCode(code))
        return std::nullopt;

    Country country{code, {}};
    std::string english;
    // A record without this path gets its name from CountryName(code), or the code itself when
    // that is empty too.
    if (text({"country", "names", "en"}, english, status) && !english.empty())
        country.name = english;
    else if (broken(status))
        return damaged(status);
    if (country.name.empty())
        country.name = CountryName(code);
    if (country.name.empty())
        country.name = code;
    return country;
}

CountryLookup::CountryLookup(std::unique_ptr<CountryDatabase> db, std::string message)
    : m_db(std::move(db)), m_message(std::move(message))
{ }

std::string DefaultCountryDatabasePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    return (base + "/tarvik/dbip-country-ipv4.mmdb").toStdString();
}

std::unique_ptr<CountryLookup> CountryLookup::FromSettings()
{
    std::string path = SettingsStore::GetString(kCountryDatabaseSection, kCountryDatabaseEntry);
    // rfind from position 0 tests the prefix alone; "~/geo.mmdb" keeps its slash, giving the home
    // folder plus "/geo.mmdb".
    if (path.rfind("~/", 0) == 0)
        path = QDir::homePath().toStdString() + path.substr(1);
    if (path.empty())
        path = DefaultCountryDatabasePath();
    std::string error;
    auto db = CountryDatabase::Open(path, error);
    if (!db)
        error += " Servers are shown without countries.";
    // Open leaves error empty on success, so a working database carries no message.
    return std::make_unique<CountryLookup>(std::move(db), error);
}

void CountryLookup::SetFixed(std::map<std::string, std::string> fixed)
{
    // Replaces the whole map without a lock, and Lookup reads it without one.
    m_fixed = std::move(fixed);
}

bool CountryLookup::DatabaseOn() const
{
    return m_db && !m_db->Damaged();
}

std::string CountryLookup::TakeMessage() const
{
    std::lock_guard lock(m_messageMutex);
    if (m_messageTaken)
        return {};
    // m_messageTaken is set only once there is something to tell, so an early call that finds no
    // message does not use up a later damage report.
    std::string message = m_message;
    if (message.empty() && m_db && m_db->Damaged())
        message = m_db->DamageText() + " Servers are shown without countries.";
    if (message.empty())
        return {};
    m_messageTaken = true;
    return message;
}

std::optional<Country> CountryLookup::Lookup(const std::string& ip, const std::string& port) const
{
    if (!m_fixed.empty()) {
        auto it = port.empty() ? m_fixed.end() : m_fixed.find(ip + ":" + port);
        if (it == m_fixed.end())
            it = m_fixed.find(ip);
        if (it != m_fixed.end()) {
            const std::string code = UpperCase(it->second);
            // A fixed entry with an unusable code ends the search here; the database is not asked
            // instead.
            if (!IsUpperCode(code))
                return std::nullopt;
            const std::string name = CountryName(code);
            return Country{code, name.empty() ? code : name};
        }
    }
    const auto a = ParseIPv4(ip);
    if (!a)
        return std::nullopt;
    return Lookup(*a);
}

std::optional<Country> CountryLookup::Lookup(std::uint32_t address) const
{
    // The fixed map is keyed by text and is not consulted for a numeric address.
    if (!m_db || IsNonPublicIPv4(address))
        return std::nullopt;
    return m_db->Lookup(address);
}

} // namespace tarvik
