#pragma once

// What the benchmarks that drive the real windows put in place of the user: message boxes that
// count (and print errors) instead of waiting for a click, a file dialog that answers a set file,
// and a reading of the process's own status.
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

class CountingBoxes final : public ui::MessageBoxes {
public:
    void error(QWidget*, const QString& text) override {
        ++errors;
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    void information(QWidget*, const QString&) override { ++informations; }
    void informationWithDetails(QWidget*, const QString&, const QString&) override {
        ++informations;
    }
    bool confirm(QWidget*, const QString&) override { return false; }
    int errors = 0;
    int informations = 0;
};

class FixedFile final : public ui::FileDialogs {
public:
    QString file;
    QString openFileName(QWidget*) override { return file; }
};

// A field of /proc/self/status ("VmRSS:", "VmHWM:"), as written there.
inline QString statusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return QString::fromLatin1(line.mid(static_cast<int>(std::strlen(name)) + 1).trimmed());
    }
    return {};
}
