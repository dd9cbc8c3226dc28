/*
 * Encodes values at the end of a byte string, or decodes them from one at a moving position.
 * Numbers are built by shifts, lowest byte first, so the bytes do not depend on the host's byte
 * order. No type marks are stored, so loading must repeat the order of the storing calls.
 */
#include "platform/archive.h"

#include <QFile>
#include <QSaveFile>

namespace tarvik {

Archive::Archive() : m_mode(store)
{ }

Archive::Archive(std::string bytes) : m_mode(load), m_bytes(std::move(bytes))
{ }

void Archive::WriteInt(std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    m_bytes.append(b, 4);
}

void Archive::WriteWord(std::uint16_t value)
{
    char b[2] = {char(value & 0xFF), char(value >> 8)};
    m_bytes.append(b, 2);
}

// A length of 254 takes one byte; 300 is written as FF 2C 01. From 0xFFFE on, FF FF FF comes
// before a four-byte length. ReadString follows the same steps.
void Archive::WriteString(const std::string& text)
{
    const std::size_t n = text.size();
    if (n < 0xFF) {
        m_bytes.push_back(char(n));
    } else if (n < 0xFFFE) {
        m_bytes.push_back(char(0xFF));
        WriteWord(std::uint16_t(n));
    } else {
        m_bytes.push_back(char(0xFF));
        WriteWord(0xFFFF);
        WriteInt(std::int32_t(std::uint32_t(n)));
    }
    m_bytes.append(text);
}

void Archive::WriteStringList(const std::vector<std::string>& list)
{
    if (list.size() < 0xFFFF) {
        WriteWord(std::uint16_t(list.size()));
    } else {
        WriteWord(0xFFFF);
        WriteInt(std::int32_t(std::uint32_t(list.size())));
    }
    for (const auto& s : list)
        WriteString(s);
}

void Archive::Need(std::size_t n) const
{
    if (m_mode != load)
        throw ArchiveException("archive is not loading");
    // Comparing with the bytes left, not adding n to m_pos, avoids overflow on a huge length.
    if (n > Remaining())
        throw ArchiveException("unexpected end of file");
}

std::int32_t Archive::ReadInt()
{
    Need(4);
    // Through plain char, which may be signed, bytes from 0x80 up could turn negative and spoil
    // the higher bits.
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_pos);
    m_pos += 4;
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
                        | std::uint32_t(p[3]) << 24);
}

std::uint16_t Archive::ReadWord()
{
    Need(2);
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_pos);
    m_pos += 2;
    return std::uint16_t(p[0] | p[1] << 8);
}

std::string Archive::ReadString()
{
    Need(1);
    std::size_t n = static_cast<unsigned char>(m_bytes[m_pos++]);
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFF)
            n = std::uint32_t(ReadInt());
    }
    // substr would quietly return a shorter text, so the length is tested first.
    Need(n);
    std::string text = m_bytes.substr(m_pos, n);
    m_pos += n;
    return text;
}

std::size_t Archive::ReadCount(std::size_t minRecordBytes)
{
    const std::int32_t count = ReadInt();
    if (count < 0)
        throw ArchiveException("negative count");
    // Dividing avoids an overflowing product: with 100 bytes left and 8 per record, at most 12
    // pass. A minimum of 0 skips the test.
    if (minRecordBytes > 0 && std::size_t(count) > Remaining() / minRecordBytes)
        throw ArchiveException("count larger than the file");
    return std::size_t(count);
}

std::vector<std::string> Archive::ReadStringList()
{
    std::size_t count = ReadWord();
    if (count == 0xFFFF)
        count = std::uint32_t(ReadInt());
    if (count > Remaining()) // every text takes at least its one-byte prefix
        throw ArchiveException("string list count larger than the file");
    std::vector<std::string> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(ReadString());
    return list;
}

// bytes is assigned only after a read without error, so on failure the caller's content is
// unchanged.
bool Archive::ReadFile(const std::string& path, std::string& bytes)
{
    QFile f(QString::fromLocal8Bit(path.c_str()));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    bytes.assign(all.constData(), std::size_t(all.size()));
    return true;
}

bool Archive::WriteFile(const std::string& path, const std::string& bytes)
{
    QSaveFile f(QString::fromLocal8Bit(path.c_str()));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        f.cancelWriting();
        return false;
    }
    // The target keeps its old content until this commit.
    return f.commit();
}

} // namespace tarvik
