// The retriever's reading of response headers: the kept header block (the
// last response's only, bounded), the Location and WWW-Authenticate values
// and the realm asked for. The input is the header bytes as libcurl hands
// them over, one line at a time.

#include "net/http_retriever.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::string headers;
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\n', pos);
        end = end == std::string_view::npos ? all.size() : end + 1;
        AddResponseHeaderLine(headers, all.substr(pos, end - pos));
        FUZZ_CHECK(headers.size() <= kMaxResponseHeaderBytes);
        pos = end;
    }
    for (const char* name : {"Location", "WWW-Authenticate", "Content-Type"}) {
        const auto value = HttpHeaderValue(headers, name);
        if (value) {
            FUZZ_CHECK(value->size() <= headers.size());
            FUZZ_CHECK(value->find('\n') == std::string::npos);
        }
    }
    const std::string challenge = HttpHeaderValue(headers, "WWW-Authenticate").value_or("");
    const std::string realm = ChallengeRealm(challenge);
    FUZZ_CHECK(realm.size() <= challenge.size());
    FUZZ_CHECK(ChallengeRealm(std::string(all)).size() <= size);
    return 0;
}
