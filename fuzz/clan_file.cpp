// Clan files (.cla) come from other players. Whatever the bytes, loading
// either takes the whole file or throws ArchiveException and leaves the
// document as it was; a file that loads saves back to the same bytes when
// it is written the way the program writes it, and what the program writes
// loads back unchanged.

#include "data/clan_document.h"
#include "launch/game_config.h"
#include "platform/archive.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tarvik;

namespace {

std::string Saved(ClanDocument& doc)
{
    Archive out;
    doc.Serialize(out);
    return out.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ClanDocument doc;
    const std::string before = Saved(doc);
    Archive in(bytes);
    try {
        doc.Serialize(in);
    } catch (const ArchiveException&) {
        FUZZ_CHECK(Saved(doc) == before); // a damaged file changes nothing
        return 0;
    }
    // Saving always writes the Hexen II pair; an older file has no such list.
    const bool hexenPair = doc.m_extension.size() == 2;
    const std::string saved = Saved(doc);
    const std::size_t consumed = bytes.size() - in.Remaining();
    // Same length means every text was stored in its shortest form, as the
    // program writes it: then the bytes must come back exactly. (Longer
    // length prefixes of older writers are read, and shortened on saving.)
    if (saved.size() == consumed && hexenPair && saved != bytes.substr(0, consumed)) {
        std::size_t at = 0;
        while (saved[at] == bytes[at])
            ++at;
        std::fprintf(stderr, "saved bytes differ from offset %zu of %zu\n", at, consumed);
        FUZZ_CHECK(saved == bytes.substr(0, consumed));
    }

    // The game script written from the file's own player and game settings.
    GameConfigText(doc.m_selectedServer, doc);

    ClanDocument again;
    Archive back(saved);
    again.Serialize(back); // must not throw
    FUZZ_CHECK(back.AtEnd());
    FUZZ_CHECK(Saved(again) == saved);
    return 0;
}
