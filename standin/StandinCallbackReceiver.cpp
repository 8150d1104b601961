/*
 * Takes HTTP callbacks, rebuilds the text the sender signed and answers according to whether the
 * signature holds. Handle parses the body into a StandinCallback on its own stack, sorts and joins
 * the parameters, then takes m_mutex for Verify, the reply and the stored list. The setters use
 * the same mutex, so a key, reply or switch changed while the server runs applies from the next
 * callback that gets the lock. A key has to be set with SetMerchantPublicKey before an MD5 or
 * RSA_SHA256 callback can verify. Refused callbacks are stored too, normally with the reason in
 * why.
 */
#include "standin/StandinCallbackReceiver.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <json/json.h>
#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// Returns the decoded bytes, or an empty string for empty or malformed input; Verify treats empty
// as a failed signature.
std::string DecodeBase64(const std::string& text) {
    std::string clean;
    for (char ch : text) {
        if (ch != '\r' && ch != '\n') {
            clean.push_back(ch);
        }
    }
    // EVP_DecodeBlock works on whole groups of four characters, so any other length is turned down
    // first.
    if (clean.empty() || clean.size() % 4 != 0) {
        return "";
    }
    std::string out(clean.size() / 4 * 3, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) {
        return "";
    }
    // EVP_DecodeBlock counts three bytes for each group and writes padding as zero bytes, which
    // must be cut off. A 256-byte signature is 344 characters ending in "==": 86 groups decode to
    // 258 bytes, less 2 gives 256.
    size_t pad = 0;
    if (clean.size() >= 2 && clean[clean.size() - 1] == '=') {
        pad = clean[clean.size() - 2] == '=' ? 2 : 1;
    }
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

// The parameters that the sender URL-encodes before signing (the signatures only in RSA_SHA256 mode,
// but encoding the upper-case hexadecimal MD5 signature changes nothing).
bool IsUrlEncodedParam(const std::string& name) {
    return name == "TradeName" || name == "TradePromotion" || name == "RefundReason" ||
           name == "TradeSignature" || name == "RefundSignature";
}

// Compares as unsigned bytes, independent of locale, and puts a text before any longer text that
// starts with it.
bool ByteLess(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    return c < 0 || (c == 0 && a.size() < b.size());
}

} // namespace

CStandinCallbackReceiver::CStandinCallbackReceiver() {
    m_server.SetHandler([this](const StandinHttpRequest& request, StandinHttpResponse& response) {
        Handle(request, response);
    });
}

// The server is stopped before the key is freed, because Handle reaches the key through Verify.
CStandinCallbackReceiver::~CStandinCallbackReceiver() {
    m_server.Stop();
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_publicKey));
}

int CStandinCallbackReceiver::Start(unsigned short port, const std::string& certFile,
                                    const std::string& keyFile) {
    return m_server.Start(port, certFile, keyFile);
}

// Loads into locals first and swaps the members only at the end, so a PEM that fails to load
// leaves the previous key in use.
int CStandinCallbackReceiver::SetMerchantPublicKey(const std::string& pem) {
    EVP_PKEY* key = nullptr;
    // No key structure is named (the nullptr after "PEM"), which lets the decoder take both the
    // PKCS#1 and the X.509 form.
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    if (decoder == nullptr) {
        return 0;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(pem.data());
    size_t length = pem.size();
    int ok = OSSL_DECODER_from_data(decoder, &data, &length);
    OSSL_DECODER_CTX_free(decoder);
    if (!ok || key == nullptr) {
        EVP_PKEY_free(key);
        return 0;
    }
    // The key is written out again as X.509 PEM, so the MD5 signature is computed over the same
    // key text whichever form was loaded.
    BIO* bio = BIO_new(BIO_s_mem());
    std::string spki;
    if (bio != nullptr && PEM_write_bio_PUBKEY(bio, key) == 1) {
        char* bytes = nullptr;
        long n = BIO_get_mem_data(bio, &bytes);
        // The bytes belong to the BIO, so they are copied before BIO_free.
        spki.assign(bytes, static_cast<size_t>(n));
    }
    BIO_free(bio);
    if (spki.empty()) {
        EVP_PKEY_free(key);
        return 0;
    }
    // Key and PEM text change under one lock; Verify must not see the key of one merchant with the
    // text of another.
    std::lock_guard<std::mutex> lock(m_mutex);
    EVP_PKEY_free(static_cast<EVP_PKEY*>(m_publicKey));
    m_publicKey = key;
    m_spkiPem = spki;
    return 1;
}

void CStandinCallbackReceiver::AcceptUnsigned(bool accept) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_acceptUnsigned = accept;
}

void CStandinCallbackReceiver::SetReply(int status, const std::string& body) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replyStatus = status;
    m_replyBody = body;
}

std::vector<StandinCallback> CStandinCallbackReceiver::Callbacks() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callbacks;
}

void CStandinCallbackReceiver::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callbacks.clear();
}

// Each byte gives its high half first, so 0x3A becomes "3A"; the 16-byte digest gives 32
// characters.
std::string CStandinCallbackReceiver::Md5Upper(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::string CStandinCallbackReceiver::UrlEncode(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: as a negative char, a byte such as 0xE4 would index outside hex.
    // Here it becomes "%E4", and a space becomes "%20", not "+".
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '@' || c == '*' || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Runs for each request the server hands over. The body is parsed without the lock, since that
// part touches only the request and the local callback.
void CStandinCallbackReceiver::Handle(const StandinHttpRequest& request, StandinHttpResponse& response) {
    StandinCallback callback;
    callback.contentType = request.Header("Content-Type");
    callback.referer = request.Header("Referer");
    callback.rawBody = request.body;
    const bool form = callback.contentType.find("application/x-www-form-urlencoded") != std::string::npos;
    if (form) {
        callback.params = StandinParseQuery(request.body, true);
    } else {
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (reader->parse(request.body.data(), request.body.data() + request.body.size(), &root, &errors) &&
            root.isObject()) {
            for (const std::string& name : root.getMemberNames()) {
                // A JSON value that is not a string is kept with an empty text, so it enters the
                // signed text as "name=".
                callback.params.emplace_back(name, root[name].isString() ? root[name].asString() : "");
            }
        } else {
            callback.why = "body is neither a form nor a JSON object";
        }
    }
    // The sign mode and the signature are set aside, as they are not part of the signed text;
    // every other parameter is, including ones with empty values.
    std::vector<std::string> signedParams;
    for (const auto& [name, received] : callback.params) {
        // A form decodes the texts that were URL-encoded for signing: encode them again.
        const std::string value = form && IsUrlEncodedParam(name) ? UrlEncode(received) : received;
        if (name == "TradeSignMode" || name == "RefundSignMode") {
            callback.signMode = value;
        } else if (name == "TradeSignature" || name == "RefundSignature") {
            callback.signature = value;
        } else {
            signedParams.push_back(name + "=" + value);
        }
    }
    // Whole "name=value" texts are sorted, not names alone. As "1" is a lower byte than "=",
    // "A1=x" comes before "A=y". The sender must order them the same way or the digests differ.
    std::sort(signedParams.begin(), signedParams.end(), ByteLess);
    for (size_t i = 0; i < signedParams.size(); ++i) {
        // With "B=2" and "A=1" received, the result is "A=1&B=2".
        callback.signedText += (i > 0 ? "&" : "") + signedParams[i];
    }

    // Held to the end, because Verify reads the key and the switch without locking and the reply
    // settings and list are shared as well.
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unreadable body already has its reason in why and skips Verify, which would overwrite it.
    if (callback.why.empty()) {
        callback.verified = Verify(callback);
    }
    if (callback.verified) {
        response.status = m_replyStatus;
        response.reason = m_replyStatus == 200 ? "OK" : "Other";
        response.body = m_replyBody;
    } else {
        response.status = 400;
        response.reason = "Bad Request";
        response.body = "sign error";
    }
    m_callbacks.push_back(callback);
}

// The caller must hold m_mutex. It is not taken here, and a std::mutex must not be locked twice by
// one thread.
bool CStandinCallbackReceiver::Verify(StandinCallback& callback) {
    // Checked before the key, so unsigned callbacks work with no key loaded. Even when they are
    // accepted, the signature has to be empty.
    if (callback.signMode == "NULL") {
        if (!m_acceptUnsigned) {
            callback.why = "unsigned callback";
        }
        return m_acceptUnsigned && callback.signature.empty();
    }
    if (m_publicKey == nullptr) {
        callback.why = "no merchant key";
        return false;
    }
    // Both signed modes start from this 32-character digest, not from the signed text itself.
    std::string digestText = Md5Upper(callback.signedText);
    if (callback.signMode == "MD5") {
        // The hashed text is 65 characters: the digest, "#", and the MD5 of the X.509 PEM. A
        // single different byte in the PEM, even a line break, changes the result.
        std::string expected = Md5Upper(digestText + "#" + Md5Upper(m_spkiPem));
        if (expected != callback.signature) {
            callback.why = "MD5 signature mismatch";
            return false;
        }
        return true;
    }
    if (callback.signMode == "RSA_SHA256") {
        // The signature is held in URL-encoded form, so its "%2B", "%2F" and "%3D" have to turn
        // back into "+", "/" and "=" before Base64 decoding.
        std::string raw = DecodeBase64(StandinUrlDecode(callback.signature, false));
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The chain stops at the first failure. OpenSSL may return 0 or a negative number on
        // failure, hence the comparisons with 1.
        bool ok = ctx != nullptr && !raw.empty() &&
                  EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr,
                                       static_cast<EVP_PKEY*>(m_publicKey)) == 1 &&
                  EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                                   reinterpret_cast<const unsigned char*>(digestText.data()),
                                   digestText.size()) == 1;
        EVP_MD_CTX_free(ctx);
        if (!ok) {
            callback.why = "RSA_SHA256 signature does not verify";
        }
        return ok;
    }
    // A callback without any sign mode also ends here, as its signMode is empty.
    callback.why = "unknown sign mode";
    return false;
}
