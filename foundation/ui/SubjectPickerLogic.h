// The accounting subjects and summary phrases as trees of four-digit levels, and the
// choice of one node.
#pragma once

#include <QList>
#include <QString>

namespace korvane {

class Db;

struct FinanceNode {
    QString code; // tree code
    QString text;
    QList<FinanceNode> children;
};

// Subjects (CW_CwKm) or summary phrases (CW_zhaiYaoBiao), four levels deep, by code.
// `withSubjectCode` puts the subject code before the name.
QList<FinanceNode> LoadSubjectTree(Db& db, bool withSubjectCode);
QList<FinanceNode> LoadSummaryTree(Db& db);

class SubjectPickerLogic {
public:
    // mode "km" subjects, "zy" summary phrases.
    SubjectPickerLogic(Db& db, const QString& mode);

    QString mode() const { return m_mode; }
    QString chosenCode, chosenText;

    // A node was clicked.
    void click(const QString& code, const QString& text);
    // The refusal of "确定", empty when the choice may be taken.
    QString confirm() const;
    void clear();

private:
    Db& m_db;
    QString m_mode;
    bool m_lastNode = false;
};

} // namespace korvane
