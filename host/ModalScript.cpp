/*
 * Answers each modal question from one of three sources, in this order: answers queued by
 * loadAnswers, then, when interactive, the question's own askUser callback or a GTK message
 * dialog, and otherwise winsim::defaultAnswer for the question's flags. The queue is first in,
 * first out, and each question uses up one answer whether or not its kind matches. When recordTo
 * has opened a file, every answer, whatever its source, appends one JSON line to that file.
 */
#include "ModalScript.h"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "opennurbs.h"
#include "rhinoHost/RhinoHost.h"

namespace {

// Integers pass through unchecked. A string may be either the Windows id name or the button label,
// and the match is case-sensitive: "Cancel" gives IDCANCEL, but "cancel", a fraction or a boolean
// give nullopt.
std::optional<int> answerValue(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<int>();
    if (!value.is_string())
        return std::nullopt;
    const std::string name = value.get<std::string>();
    if (name == "IDOK" || name == "OK") return IDOK;
    if (name == "IDCANCEL" || name == "Cancel") return IDCANCEL;
    if (name == "IDYES" || name == "Yes") return IDYES;
    if (name == "IDNO" || name == "No") return IDNO;
    return std::nullopt;
}

// Converts through openNURBS's wide and narrow strings; the result is used both for record entries
// and for GTK's text.
std::string narrowText(const std::wstring& text) { return ON_String(ON_wString(text)).str(); }

} // namespace

// Appends to answers_, so loading two files queues the second after the first. If a line is bad,
// it throws, and the lines read before it stay queued.
void ModalScript::loadAnswers(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error(file.string() + ": cannot read the answers file");
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A blank line (only spaces, tabs or CR) is skipped but still counted, so the numbers in
        // error messages match the file.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // Error prefix, for example "answers.jsonl:3: ".
        const auto where = file.string() + ":" + std::to_string(lineNumber) + ": ";
        nlohmann::json entry;
        try {
            entry = nlohmann::json::parse(line);
        } catch (const nlohmann::json::parse_error& e) {
            throw std::runtime_error(where + "not a JSON object (" + e.what() + ")");
        }
        if (!entry.is_object() || !entry.contains("answer"))
            throw std::runtime_error(where + "an answer is an object with an \"answer\" member");
        const auto value = answerValue(entry["answer"]);
        if (!value)
            throw std::runtime_error(where + "\"answer\" is a number or one of IDOK, IDCANCEL, IDYES, IDNO");
        // An empty kind matches any question; text stays unset unless the line gives it.
        Answer a;
        a.value = *value;
        if (entry.contains("text")) {
            if (!entry["text"].is_string())
                throw std::runtime_error(where + "\"text\" is a text");
            a.text = entry["text"].get<std::string>();
        }
        if (entry.contains("kind")) {
            if (!entry["kind"].is_string())
                throw std::runtime_error(where + "\"kind\" is a text");
            a.kind = entry["kind"].get<std::string>();
        }
        answers_.push_back(a);
    }
}

// emplace replaces any earlier record stream; the file is truncated, not appended to.
void ModalScript::recordTo(const std::filesystem::path& file)
{
    record_.emplace(file, std::ios::out | std::ios::trunc);
    if (!*record_)
        throw std::runtime_error(file.string() + ": cannot write the record file");
}

int ModalScript::answer(const winsim::ModalQuestion& question)
{
    int value;
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.pop_front();
        // A kind mismatch only prints a warning: the answer is still used up and returned, so the
        // answers that follow keep their order.
        if (!a.kind.empty() && a.kind != question.kind)
            rhinohost::print("rhinohost: the next answer is for a " + a.kind + ", but a " + question.kind +
                             " was asked\n");
        value = a.value;
        // The text is copied only when the question exposes answerText; otherwise a text in the
        // answer is ignored.
        if (a.text && question.answerText)
            *question.answerText = ON_wString(ON_String(a.text->c_str())).Array();
    } else if (interactive_) {
        value = askUser(question);
    } else {
        value = winsim::defaultAnswer(question.flags);
    }
    if (record_) {
        nlohmann::json entry = {{"kind", question.kind},   {"text", narrowText(question.text)},
                                      {"title", narrowText(question.title)}, {"flags", question.flags},
                                      {"answer", value}};
        // The question's details become extra members after the fixed ones, so a detail named like
        // a fixed member replaces it.
        for (const auto& [name, detail] : question.details)
            entry[name] = narrowText(detail);
        if (question.answerText && !question.answerText->empty())
            entry["answerText"] = narrowText(*question.answerText);
        *record_ << entry.dump() << '\n';
        // Flushing after each line keeps the record complete up to the last answer even if the
        // process ends abruptly.
        record_->flush();
    }
    return value;
}

int ModalScript::askUser(const winsim::ModalQuestion& question)
{
    // A question's own callback is used in place of the built-in dialog.
    if (question.askUser)
        return question.askUser();
    // With no display, it falls back to the same default as a non-interactive run.
    if (!winsim::connectDisplay())
        return winsim::defaultAnswer(question.flags);
    GtkMessageType type = GTK_MESSAGE_OTHER;
    // Bits 4 to 7 of the Windows flags choose the icon; a message with no icon gets
    // GTK_MESSAGE_OTHER.
    switch (question.flags & 0xF0) {
    case MB_ICONERROR: type = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: type = GTK_MESSAGE_QUESTION; break;
    case MB_ICONWARNING: type = GTK_MESSAGE_WARNING; break;
    case MB_ICONINFORMATION: type = GTK_MESSAGE_INFO; break;
    default: break;
    }
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                               narrowText(question.text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), narrowText(question.title).c_str());
    // The low four bits choose the buttons. Each button's response id is the Windows id, so
    // gtk_dialog_run returns the answer directly. Any other button set gets a single OK.
    switch (question.flags & 0xF) {
    case MB_OKCANCEL:
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "OK", IDOK, "Cancel", IDCANCEL, nullptr);
        break;
    case MB_YESNOCANCEL:
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Yes", IDYES, "No", IDNO, "Cancel", IDCANCEL, nullptr);
        break;
    case MB_YESNO:
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Yes", IDYES, "No", IDNO, nullptr);
        break;
    default:
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "OK", IDOK, nullptr);
    }
    // gtk_dialog_run runs a nested main loop until a button is pressed or the window closes;
    // closing gives a negative response.
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Closing the window counts as Cancel, or as the only button of an OK box.
    if (response < 0)
        return (question.flags & 0xF) == MB_OK ? IDOK : (question.flags & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    return response;
}
