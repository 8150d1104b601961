#include "netclients/NetHelpers.h"

#include "foundation/TextHelpers.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/rand.h>
#include <sys/socket.h>

int IsIPv4TextNet(const std::wstring& text) {
    int runs = 0;
    size_t runLength = 0;
    for (wchar_t ch : text) {
        if (ch >= L'0' && ch <= L'9') {
            runLength++;
        } else if (ch == L'.') {
            if (runLength == 0) {
                return 0;
            }
            runs++;
            runLength = 0;
        } else {
            return 0;
        }
    }
    return (runLength > 0 && runs == 3) ? 1 : 0;
}

int ResolveFirstIPv4(const std::wstring& host, std::wstring& ip) {
    std::string name = WideToNarrow(host);
    if (name.empty()) {
        return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
        return 0;
    }
    char text[INET_ADDRSTRLEN] = {};
    auto* address = reinterpret_cast<sockaddr_in*>(list->ai_addr);
    int ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr ? 1 : 0;
    freeaddrinfo(list);
    if (ok) {
        ip = NarrowToWide(text);
    }
    return ok;
}

std::wstring MakeBoundaryText() {
    static const wchar_t alphabet[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring text;
    while (text.size() < 32) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
            continue;
        }
        for (unsigned char b : bytes) {
            // 252 = 7 x 36: reject the top values so every character is equally likely.
            if (b < 252 && text.size() < 32) {
                text.push_back(alphabet[b % 36]);
            }
        }
    }
    return text;
}

std::wstring MakeGuidTextNet() {
    unsigned char bytes[16] = {};
    while (RAND_bytes(bytes, sizeof(bytes)) != 1) {
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    std::wstring text;
    static const wchar_t hex[] = L"0123456789ABCDEF";
    for (unsigned char b : bytes) {
        text.push_back(hex[b >> 4]);
        text.push_back(hex[b & 15]);
    }
    return text;
}

int ToCodePage936(const std::wstring& text, std::string& narrow) {
    narrow = WideToNarrow(text);
    return (text.empty() || text[0] == L'\0' || !narrow.empty()) ? 1 : 0;
}

std::string EscapeFormText(const std::string& text, bool forTarget) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char ch : text) {
        bool escape = ch == '&' || ch == '=' || ch == '+' || ch == '%' || ch == '\r' || ch == '\n';
        if (forTarget) {
            escape = escape || ch < 0x20 || ch == 0x7f || ch == ' ' || ch == '#';
        }
        if (escape) {
            out.push_back('%');
            out.push_back(hex[ch >> 4]);
            out.push_back(hex[ch & 15]);
        } else {
            out.push_back(static_cast<char>(ch));
        }
    }
    return out;
}

std::string EscapeQuotedText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '"') {
            out += "%22";
        } else if (ch == '\r') {
            out += "%0D";
        } else if (ch == '\n') {
            out += "%0A";
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

int IsSafeHeaderText(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos ? 1 : 0;
}

int ReadWholeFileNet(const std::wstring& path, std::string& bytes) {
    std::string narrow = WideToUtf8(path);
    if (narrow.empty()) {
        return 0;
    }
    std::ifstream in(narrow, std::ios::binary);
    if (!in) {
        return 0;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > (1LL << 30)) {
        return 0;
    }
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(bytes.data(), size)) {
        return 0;
    }
    return 1;
}

void SplitRemotePath(const std::wstring& path, std::wstring& folder, std::wstring& name,
                     std::wstring& extension) {
    size_t last = path.rfind(L'\\');
    folder = last == std::wstring::npos ? L"" : path.substr(0, last + 1);
    name = last == std::wstring::npos ? path : path.substr(last + 1);
    size_t dot = name.rfind(L'.');
    extension = dot == std::wstring::npos ? L"" : name.substr(dot + 1);
}
