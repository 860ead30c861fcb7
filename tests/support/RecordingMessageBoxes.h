#pragma once

#include "ui/MessageBoxes.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <deque>

namespace testing_support {

// Message boxes that record what they were asked to show instead of waiting for a click, and
// answer questions from a queue (`unqueuedAnswer` when it is empty). Installed for their lifetime.
// The tests, the benchmarks and the screenshots tool all drive the windows with them.
class RecordingMessageBoxes final : public ui::MessageBoxes {
public:
    // What is also printed on standard error as it is shown, for a run a person watches.
    enum class Echo { Nothing, Errors, Everything };

    explicit RecordingMessageBoxes(Echo echo = Echo::Nothing)
        : m_echo(echo) {
        install(this);
    }
    ~RecordingMessageBoxes() override { install(nullptr); }

    void error(QWidget*, const QString& text) override {
        errors << text;
        if (m_echo != Echo::Nothing)
            std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    // Recorded as an error, its details kept beside it.
    void errorWithDetails(QWidget* parent, const QString& text, const QString& details) override {
        error(parent, text);
        errorDetails << details;
        if (m_echo != Echo::Nothing)
            std::fprintf(stderr, "%s\n", qPrintable(details));
    }
    void information(QWidget*, const QString& text) override {
        informations << text;
        if (m_echo == Echo::Everything)
            std::fprintf(stderr, "info: %s\n", qPrintable(text));
    }
    // Recorded as an information, its details kept beside it.
    void informationWithDetails(QWidget*, const QString& text, const QString& details) override {
        informations << text;
        informationDetails << details;
        if (m_echo == Echo::Everything)
            std::fprintf(stderr, "info: %s\n%s\n", qPrintable(text), qPrintable(details));
    }
    bool confirm(QWidget*, const QString& text) override {
        questions << text;
        if (answers.empty())
            return unqueuedAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QStringList errors;
    QStringList errorDetails;
    QStringList informations;
    QStringList informationDetails;
    QStringList questions;
    std::deque<bool> answers;
    bool unqueuedAnswer = true;

private:
    Echo m_echo;
};

} // namespace testing_support
