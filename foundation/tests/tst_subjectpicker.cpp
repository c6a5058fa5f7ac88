/*
 * Runs the subject and summary picker window on a fresh TestApp for each test. One test checks the
 * tree that LoadSubjectTree reads from the branch database; the others select a node, confirm or
 * leave through the window's own handlers, and read ResultID and ResultName.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "ui/KuZhaiYaoChoice.h"

#include <QTest>
#include <QTreeWidget>

using namespace korvane;

class TstSubjectPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    QTreeWidgetItem* find(QTreeWidget* tv, const QString& code)
    {
        // The iterator visits nested items too, so "00030001" is found beneath "0003".
        QTreeWidgetItemIterator it(tv);
        for (; *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
    }
    void cleanup() { app.reset(); }

    void subjectTreeIsFourDigitLevels()
    {
        const QList<FinanceNode> tree = LoadSubjectTree(app->branch(), true);
        QStringList top;
        for (const FinanceNode& n : tree)
            top << n.code;
        QCOMPARE(top, QStringList({"0001", "0002", "0003", "0004", "0006"}));
        // A failed QCOMPARE leaves the test, so index 2, the node "0003", is read only once the
        // five top codes have matched.
        QCOMPARE(tree[2].children.size(), 3);
        QCOMPARE(tree[2].children[0].text, QString("00030001 员工借款"));
    }

    void onlyPostingSubjectsAreTaken()
    {
        TFrmCW_KuZhaiYaoChoice w(app->ctx());
        w.Mode = "km";
        w.show();
        w.NodeClick(find(w.tvKm, "0003"));
        w.BtnOkClick();
        // The refusal keeps the window open, so the next pick goes through the same window.
        QCOMPARE(app->prompt.last(), QString("员工往来不是计帐明细!"));
        QVERIFY(w.isVisible());
        w.NodeClick(find(w.tvKm, "00030001"));
        w.BtnOkClick();
        QCOMPARE(w.ResultID, QString("00030001"));
        QCOMPARE(w.ResultName, QString("员工借款"));
    }

    void leavingClearsTheChoice()
    {
        app->branch().exec("INSERT INTO CW_zhaiYaoBiao (ZhaiYaoID, ZhaiYaoName) VALUES ('0001', "
                           "'日常开支')");
        TFrmCW_KuZhaiYaoChoice w(app->ctx());
        w.Mode = "zy";
        w.show();
        w.NodeClick(find(w.tvZy, "0001"));
        w.BtnExitClick();
        QVERIFY(w.ResultID.isEmpty() && w.ResultName.isEmpty());
    }
};

KORVANE_TEST_CLASS(TstSubjectPicker)
#include "tst_subjectpicker.moc"
