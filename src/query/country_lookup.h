#pragma once
// Where a server is: its country from its IPv4 address, read from a country
// database in MaxMind DB format (libmaxminddb).
//
// CountryDatabase is one open database file. CountryLookup is what the
// program asks: the database (when there is a usable one) plus a fixed map
// of addresses that is consulted first (the demo's simulated servers all sit
// on 127.0.0.1). A missing or damaged database turns the feature off with
// one message for the caller to show once; lookups then simply find
// nothing. Private, loopback and other non-public addresses find nothing
// without asking the database.
//
// Lookups are const and safe from several threads at once.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tarvik {

struct Country {
    std::string code; // ISO 3166-1 alpha-2, upper case: "SE"
    std::string name; // English name: "Sweden" (the code when none is known)
    bool operator==(const Country&) const = default;
};

// The English name of an ISO 3166-1 alpha-2 code (either case); empty when
// the code is not a known country.
std::string CountryName(const std::string& code);

// Parses dotted-quad IPv4 text ("192.0.2.1") into host byte order; none for
// anything else (host names, IPv6, a port behind it).
std::optional<std::uint32_t> ParseIPv4(const std::string& text);

// True for addresses that belong to no country: private (10/8, 172.16/12,
// 192.168/16), loopback, link-local, shared (100.64/10), "this network"
// (0/8), documentation, benchmarking, multicast and reserved.
bool IsNonPublicIPv4(std::uint32_t address);

class CountryDatabase {
public:
    // Opens the database at path; null with error set to a sentence naming
    // the file and the reason when it cannot be used.
    static std::unique_ptr<CountryDatabase> Open(const std::string& path, std::string& error);
    ~CountryDatabase();
    CountryDatabase(const CountryDatabase&) = delete;
    CountryDatabase& operator=(const CountryDatabase&) = delete;

    // The country of the address (host byte order); none when the database
    // has no country for it. A lookup that finds the file's structure broken
    // gives none and marks the database damaged.
    std::optional<Country> Lookup(std::uint32_t address) const;
    std::optional<Country> Lookup(const std::string& ipv4) const;

    const std::string& Path() const { return m_path; }
    // The database type its metadata names ("DBIP-Country-Lite", ...).
    std::string Type() const;
    // Unix time the database was built.
    std::uint64_t BuildEpoch() const;
    // Set once a lookup met a broken structure; the reason as text.
    bool Damaged() const { return m_damaged.load(); }
    std::string DamageText() const;

private:
    struct Impl;
    explicit CountryDatabase(std::string path);
    std::string m_path;
    std::unique_ptr<Impl> m_impl;
    mutable std::atomic<bool> m_damaged{false};
    mutable std::mutex m_damageMutex;
    mutable std::string m_damage;
};

class CountryLookup {
public:
    // No database: only the fixed addresses are found.
    CountryLookup() = default;
    // Uses db; a null db turns the database part off and keeps message as
    // the one thing to tell the user.
    CountryLookup(std::unique_ptr<CountryDatabase> db, std::string message = {});

    // Opens the database the settings store names (section "Internet",
    // entry "CountryDatabase"), else DefaultCountryDatabasePath(). A missing
    // or unusable file gives a lookup without database and a message.
    static std::unique_ptr<CountryLookup> FromSettings();

    // Fixed answers consulted before the database: keys are "ip:port" or
    // "ip", values ISO codes ("SE"); an address:port key wins over its
    // address alone. Fixed answers hold even for non-public addresses.
    // Set them before the lookup is shared with other threads.
    void SetFixed(std::map<std::string, std::string> fixed);

    // The server's country: fixed answers first, then the database (public
    // IPv4 addresses only). port may be empty. Never throws.
    std::optional<Country> Lookup(const std::string& ip, const std::string& port = {}) const;
    std::optional<Country> Lookup(std::uint32_t address) const;

    // The database answers lookups (it opened and has not been found damaged).
    bool DatabaseOn() const;
    const CountryDatabase* Database() const { return m_db.get(); }
    // The message explaining why countries from the database are off, the
    // first time it is asked for after the feature went off; empty otherwise
    // (and afterwards), so the caller shows it once.
    std::string TakeMessage() const;

private:
    std::unique_ptr<CountryDatabase> m_db;
    std::map<std::string, std::string> m_fixed;
    mutable std::mutex m_messageMutex;
    mutable std::string m_message;
    mutable bool m_messageTaken = false;
};

// The settings entry that names another database.
inline constexpr const char* kCountryDatabaseSection = "Internet";
inline constexpr const char* kCountryDatabaseEntry = "CountryDatabase";

// Where scripts/deps puts the shipped database: the user's data folder
// ($XDG_DATA_HOME, normally ~/.local/share) + "/tarvik/dbip-country-ipv4.mmdb".
std::string DefaultCountryDatabasePath();

} // namespace tarvik
