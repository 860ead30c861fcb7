#pragma once

#include "ui/FileDialogs.h"

#include <QString>
#include <QStringList>

namespace testing_support {

// File dialogs that answer with the next file name set (empty: the user cancelled); the save
// dialog answers with the name it proposes unless one is set. Installed for its lifetime.
class AnsweringFileDialogs final : public ui::FileDialogs {
public:
    AnsweringFileDialogs() { install(this); }
    ~AnsweringFileDialogs() override { install(nullptr); }

    void setNextFileName(const QString& name) { m_next = name; }
    QString openFileName(QWidget*) override {
        ++asked;
        return m_next;
    }

    void setNextSaveName(const QString& name) { m_nextSave = name; }
    QString saveFileName(QWidget*, const QString&, const QString& proposed) override {
        proposedSaves << proposed;
        return m_nextSave.isNull() ? proposed : m_nextSave;
    }

    int asked = 0;
    QStringList proposedSaves;

private:
    QString m_next;
    QString m_nextSave;
};

} // namespace testing_support
