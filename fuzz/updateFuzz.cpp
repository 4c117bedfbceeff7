// The update service's answer: a body of any size and content kept, parsed, and offered to the user
// as the plug-in does at its first sync operation. The user declines the offer; the address the
// answer names is then opened as if the user had accepted, which the shell is asked only for an
// http or https address without blanks or control characters.
#include "update/q7UpdateCheck.h"

#include "winSim.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <cwctype>

namespace {

bool isOpenableAddress(const std::wstring& address)
{
    const auto startsWith = [&](const std::wstring& prefix) {
        if (address.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(address[i]))) != prefix[i])
                return false;
        return true;
    };
    if (!startsWith(L"http://") && !startsWith(L"https://"))
        return false;
    for (const wchar_t c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

void answerEveryQuestion()
{
    static const bool installed = [] {
        winsim::setUiThread();
        winsim::setModalAnswerer([](const winsim::ModalQuestion& question) {
            if (question.kind == "ShellExecuteA" && !isOpenableAddress(question.text))
                std::abort();
            return IDCANCEL;
        });
        return true;
    }();
    (void)installed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    answerEveryQuestion();
    UpdateResponseBody.clear();
    cpr::Response response;
    response.status_code = 200;
    response.text.assign(reinterpret_cast<const char*>(data), size);
    onUpdateResponse(response);
    (void)promptForUpdate();
    const UpdateInfo info = parseUpdateInfo();
    if (info.valid)
        (void)openDownloadAddress(info.address);
    return 0;
}
