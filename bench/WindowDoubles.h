#pragma once

// What the benchmarks that drive the real windows put in place of the user (the tests' message
// boxes and file dialog), and a reading of the process's own status.
#include "support/AnsweringFileDialogs.h"
#include "support/RecordingMessageBoxes.h"

#include <QFile>
#include <QString>

#include <cstring>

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
