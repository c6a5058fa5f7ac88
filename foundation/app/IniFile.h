// Korvane.ini: a Windows profile file whose section and key names match without regard
// to case. Values are raw text (no escapes, no lists), decoded as UTF-8 or, failing that,
// GB18030. Each call opens and closes the file, so edits by hand are seen at once.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace korvane {

class IniFile {
public:
    explicit IniFile(QString path = {}) : m_path(std::move(path)) {}
    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    bool exists() const;

    // The key's value, or the default when the file, the section or the key is missing.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    bool hasKey(const QString& section, const QString& key) const;

    // Writes the keys (creating the file and the section when missing) and keeps every
    // other line of the file as it was. Raises std::runtime_error when it cannot write.
    void writeStrings(const QString& section, const QList<QPair<QString, QString>>& values);
    void writeString(const QString& section, const QString& key, const QString& value)
    {
        writeStrings(section, {{key, value}});
    }

private:
    QString m_path;
};

} // namespace korvane
