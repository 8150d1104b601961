/*
 * Converts bytes to and from Base64 and percent-encodes text, each in a single pass over the
 * input. Encoder and decoder share one alphabet: the decode table is derived from it on the first
 * decode and only read afterwards.
 */
#include "foundation/EncodingHelpers.h"

#include <array>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie outside the 6-bit values 0 to 63, so one table byte can hold either a value or
// a character class.
const uint8_t kPad = 64;
const uint8_t kSkip = 255;

std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table;
    table.fill(kSkip);
    for (uint8_t i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    table['='] = kPad;
    return table;
}

} // namespace

bool Base64Encode(size_t count, const void* bytes, std::string& out) {
    out.clear();
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // Rounds up to whole groups: 4 bytes make 2 groups and so 8 characters.
    out.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        // Three bytes are regrouped as four 6-bit indexes: 4D 61 6E becomes 19, 22, 5, 46, which
        // is "TWFu".
        out.push_back(kAlphabet[in[i] >> 2]);
        out.push_back(kAlphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)]);
        out.push_back(kAlphabet[((in[i + 1] & 15) << 2) | (in[i + 2] >> 6)]);
        out.push_back(kAlphabet[in[i + 2] & 63]);
    }
    if (count - i == 1) {
        // A single leftover byte needs two characters, the second carrying its low 2 bits: 4D
        // becomes "TQ==".
        out.push_back(kAlphabet[in[i] >> 2]);
        out.push_back(kAlphabet[(in[i] & 3) << 4]);
        out.append("==");
    } else if (count - i == 2) {
        out.push_back(kAlphabet[in[i] >> 2]);
        out.push_back(kAlphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)]);
        out.push_back(kAlphabet[(in[i + 1] & 15) << 2]);
        out.push_back('=');
    }
    return true;
}

bool Base64EncodeBytes(size_t count, std::string& out, const void* bytes) {
    return Base64Encode(count, bytes, out);
}

bool Base64Decode(const std::string& text, uint8_t* output, size_t& length) {
    static const std::array<uint8_t, 256> table = MakeDecodeTable();
    size_t written = 0;
    uint8_t group[4];
    int filled = 0;
    int pads = 0;
    for (unsigned char c : text) {
        uint8_t value = table[c];
        if (value == kSkip) {
            continue;
        }
        if (value == kPad) {
            ++pads;
            // Padding counts as zero bits so that the group still fills up to four entries.
            value = 0;
        }
        group[filled++] = value;
        if (filled < 4) {
            continue;
        }
        uint8_t bytes[3] = {uint8_t((group[0] << 2) | (group[1] >> 4)),
                            uint8_t((group[1] << 4) | (group[2] >> 2)), uint8_t((group[2] << 6) | group[3])};
        // Each pad removes one byte: "TQ==" has two pads and yields only 4D.
        size_t count = pads >= 3 ? 0 : size_t(3 - pads);
        // Checked before the group is written, and written never exceeds length, so the
        // subtraction cannot wrap. On failure the earlier groups remain in output.
        if (length - written < count) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            output[written++] = bytes[i];
        }
        // Starting afresh after padding lets several padded encodings in a row decode one after
        // another.
        filled = 0;
        pads = 0;
    }
    length = written;
    return true;
}

std::string UrlEncode(const std::string& text, int spaceAsPercent20, int encodeSlash) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '@' || c == '*' || c == '-' || c == '_') {
            out.push_back(char(c));
        } else if (c == ' ') {
            out.append(spaceAsPercent20 == 1 ? "%20" : "+");
        } else if (c == '/' && encodeSlash != 1) {
            out.push_back('/');
        } else {
            out.push_back('%');
            // The unsigned byte splits into two indexes from 0 to 15: E9 gives 14 and 9, hence
            // "%E9".
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}
