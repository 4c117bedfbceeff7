/*
 * Carries out the POST requests built in the header, with one libcurl easy handle per call after a
 * single process-wide initialisation. perform copies the request onto the handle and fills the
 * Response as data arrives: the body goes straight into its text, and each header line is split
 * into the case-insensitive header map. A failing CURLcode becomes an ErrorCode with curl's
 * message. When a header name repeats, in any casing, only its last value is kept.
 */
#include "cpr/cpr.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace cpr {

bool CaseInsensitiveCompare::operator()(const std::string& a, const std::string& b) const
{
    // strcasecmp orders names ignoring ASCII case, so "Content-Type" and "content-type" are one
    // key.
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

void initialiseOnce()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe; call_once keeps concurrent PostCallback tasks from
    // racing it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ErrorCode errorCode(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return ErrorCode::OK;
    case CURLE_UNSUPPORTED_PROTOCOL: return ErrorCode::UNSUPPORTED_PROTOCOL;
    case CURLE_URL_MALFORMAT: return ErrorCode::INVALID_URL_FORMAT;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return ErrorCode::HOST_RESOLUTION_FAILURE;
    case CURLE_COULDNT_CONNECT: return ErrorCode::CONNECTION_FAILURE;
    case CURLE_OPERATION_TIMEDOUT: return ErrorCode::OPERATION_TIMEDOUT;
    case CURLE_SSL_CONNECT_ERROR: return ErrorCode::SSL_CONNECT_ERROR;
    case CURLE_PEER_FAILED_VERIFICATION: return ErrorCode::SSL_REMOTE_CERTIFICATE_ERROR;
    case CURLE_GOT_NOTHING: return ErrorCode::EMPTY_RESPONSE;
    case CURLE_SEND_ERROR: return ErrorCode::NETWORK_SEND_FAILURE;
    case CURLE_RECV_ERROR: return ErrorCode::NETWORK_RECEIVE_ERROR;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT: return ErrorCode::INTERNAL_ERROR;
    // Any code not listed above, including ones newer libcurl versions add, becomes UNKNOWN_ERROR.
    default: return ErrorCode::UNKNOWN_ERROR;
    }
}

size_t appendBody(char* data, size_t size, size_t count, void* out)
{
    // Returning fewer bytes than given would make curl abort the transfer with a write error.
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

size_t appendHeader(char* data, size_t size, size_t count, void* out)
{
    std::string line(data, size * count);
    // Lines without a colon, such as the status line and the blank closing line, are skipped.
    // Example: "X-A:  b\r\n" gives colon 3, value "  b\r\n", first 2, last 2, so the name "X-A"
    // maps to "b".
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        auto value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        // A value of blanks only, such as "X: \r\n", stores an empty string.
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        (*static_cast<Header*>(out))[line.substr(0, colon)] = value;
    }
    return size * count;
}

} // namespace

namespace detail {

Response perform(const PostRequest& request)
{
    initialiseOnce();
    Response response;
    response.url = request.url;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = {ErrorCode::INTERNAL_ERROR, "cannot make a transfer"};
        return response;
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.header)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.str().c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The body is not copied by curl; the request outlives curl_easy_perform, and the explicit
    // size sends bodies with NUL bytes whole.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.str().c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.str().size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Zero, the request's default, means libcurl never times out.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Keeps libcurl from using signals for DNS time-outs, which multi-threaded callers cannot
    // tolerate.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Other schemes fail with UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.text);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &appendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.header);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle && *bundle)
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        // A partial body is dropped, so a failed response never carries truncated text.
        response.error = {errorCode(code), errorText[0] ? errorText : curl_easy_strerror(code)};
        response.text.clear();
    }
    // Still read on failure: a transfer that broke after its headers keeps their status code.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status_code);
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &response.elapsed);
    // The header list must live through curl_easy_perform, so it is freed only here.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

} // namespace detail

} // namespace cpr
