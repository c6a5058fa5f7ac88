#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
// Values are decoded per value (UTF-8, else GB18030), so SimpleIni passes bytes through.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <stdexcept>

namespace korvane {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

struct Loaded {
    CSimpleIniCaseA ini{false, false, false};
    bool hadBom = false;
    bool exists = false;
};

void load(const QString& path, Loaded& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    out.exists = true;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith(kBom)) {
        out.hadBom = true;
        bytes.remove(0, kBom.size());
    }
    // Raw bytes in, raw bytes out: values are decoded per value below.
    out.ini.SetUnicode(false);
    out.ini.SetMultiKey(false);
    out.ini.LoadData(bytes.constData(), size_t(bytes.size()));
}

QString decode(const char* raw)
{
    QByteArray bytes(raw);
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Files written by older installations are in the local Chinese code page.
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb.decode(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    Loaded l;
    load(m_path, l);
    const char* v = l.ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return v ? decode(v) : defaultValue;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    Loaded l;
    load(m_path, l);
    return l.ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr) != nullptr;
}

void IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& values)
{
    Loaded l;
    load(m_path, l);
    const QByteArray s = section.toUtf8();
    for (const auto& [key, value] : values) {
        const QByteArray k = key.toUtf8(), v = value.toUtf8();
        l.ini.SetValue(s.constData(), k.constData(), v.constData());
    }
    std::string data;
    if (l.ini.Save(data, false) < 0)
        throw std::runtime_error("cannot format the INI file");
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + m_path).toStdString());
    if (l.hadBom)
        out.write(kBom);
    out.write(data.data(), qint64(data.size()));
    if (!out.commit())
        throw std::runtime_error(("cannot write " + m_path).toStdString());
}

} // namespace korvane
