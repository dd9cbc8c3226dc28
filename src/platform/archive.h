#pragma once
// The binary document encoding shared by clan files and server-list files:
// little-endian integers, length-prefixed 8-bit texts (0xFF / 0xFFFF escapes)
// and string lists with a 16-bit count. An Archive either stores into a byte
// buffer or loads from one; files are read whole and written whole.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvik {

// Raised on a short or malformed input while loading.
class ArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Archive {
public:
    enum Mode { store, load };

    // A storing archive that collects bytes.
    Archive();
    // A loading archive over the given bytes (copied).
    explicit Archive(std::string bytes);

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // Storing.
    void WriteInt(std::int32_t value);
    void WriteWord(std::uint16_t value);
    void WriteString(const std::string& text);
    void WriteStringList(const std::vector<std::string>& list);

    // Loading; each throws ArchiveException when the bytes run out or a
    // length cannot be right.
    std::int32_t ReadInt();
    std::uint16_t ReadWord();
    std::string ReadString();
    std::vector<std::string> ReadStringList();
    // A count of records that each take at least minRecordBytes: a count
    // larger than the bytes left can allow is malformed.
    std::size_t ReadCount(std::size_t minRecordBytes);

    // Both directions in one call, the way records serialise themselves.
    void Int(std::int32_t& value)
    {
        if (IsStoring())
            WriteInt(value);
        else
            value = ReadInt();
    }
    void String(std::string& text)
    {
        if (IsStoring())
            WriteString(text);
        else
            text = ReadString();
    }

    const std::string& Bytes() const { return m_bytes; }
    std::size_t Remaining() const { return m_bytes.size() - m_pos; }
    bool AtEnd() const { return m_pos == m_bytes.size(); }

    // Whole-file helpers. ReadFile returns false when the file cannot be
    // opened; WriteFile writes to a temporary file beside the target and
    // renames it over, so a failed write never leaves a half file.
    static bool ReadFile(const std::string& path, std::string& bytes);
    static bool WriteFile(const std::string& path, const std::string& bytes);

private:
    void Need(std::size_t n) const;

    Mode m_mode;
    std::string m_bytes;
    std::size_t m_pos = 0;
};

} // namespace tarvik
