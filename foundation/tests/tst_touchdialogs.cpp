/*
 * Drives the touch-screen dialogs the way an operator would, through button clicks, key presses
 * and direct calls of their handlers. It then checks what they leave in their public result
 * fields, in the prompt recorder and in the database. Most dialogs take their inputs from public
 * members set before show() and hand back a result in the same way, so the tests set, show, act
 * and compare in that order. The last test seeds a small venue and saves a picture of each dialog
 * instead of checking its behaviour.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "services/OperatorPassword.h"
#include "services/PasswordHash.h"
#include "ui/CancelReason.h"
#include "ui/CodeEdit.h"
#include "ui/EmployeePicker.h"
#include "ui/GoodsPickers.h"
#include "ui/GuestAttributePickers.h"
#include "ui/NumKeypad.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/PersonalSettings.h"
#include "ui/SupervisorAuth.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

// Qt Test runs the private slots in declaration order. init() and cleanup() wrap each run, and a
// slot whose name ends in _data supplies the rows for the slot it is named after.
class TstTouchDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Goes through app, so it may only be called between init() and cleanup().
    Db& db() { return app->branch(); }

private Q_SLOTS:
    void init()
    {
        // A data-driven test comes through here once per row, so rows inserted or prompts shown by
        // one row cannot affect the next.
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    // The dialogs are locals of the test functions and are gone by now, so none of them outlives
    // the context it was built with.
    void cleanup() { app.reset(); }

    // Each row lists the keys to press in order, then what InputText and InputValue must hold
    // afterwards and the last prompt. An empty message means the pad accepted the entry or was
    // given up, and has closed.
    void keypad_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        // A start value is shown with two decimals, and pressing ok at once returns that very
        // text: 12.5 gives "12.50".
        QTest::newRow("start 12.5 shown") << 12.5 << QStringList{"ok"} << "12.50" << 12.5 << "";
        // The first digit replaces the start value instead of extending it, so 3 and 4 give "34"
        // and not "12.5034".
        QTest::newRow("start 12.5 typed over")
            << 12.5 << QStringList{"3", "4", "ok"} << "34" << 34.0 << "";
        // The sign key works after the digits too: 5 and then minus reads "-5".
        QTest::newRow("minus in front") << 0.0 << QStringList{"5", "-", "ok"} << "-5" << -5.0 << "";
        // A second minus does not cancel the first; the entry is refused at ok and InputText stays
        // empty.
        QTest::newRow("two minus signs")
            << 0.0 << QStringList{"5", "-", "-", "ok"} << "" << 0.0 << "输入不合法!";
        QTest::newRow("two dots") << 0.0 << QStringList{"1", ".", ".", "ok"} << "" << 0.0
                                  << "输入不合法!";
        // A start value of 0 leaves the field empty rather than showing "0.00", which is why ok
        // alone is refused here.
        QTest::newRow("empty") << 0.0 << QStringList{"ok"} << "" << 0.0 << "输入不能为空!";
        QTest::newRow("backspace")
            << 0.0 << QStringList{"1", "2", "back", "ok"} << "1" << 1.0 << "";
        // Giving up is reported as the text "n" with InputValue set to 0, so the start value 3 is
        // lost. A caller has to look at InputText before using the number.
        QTest::newRow("give up") << 3.0 << QStringList{"7", "esc"} << "n" << 0.0 << "";
    }
    void keypad()
    {
        QFETCH(double, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, message);
        TFrmPub_NumberKeyboard pad(app->ctx());
        // InputValue is input and output at once: the start value goes in before show() and the
        // accepted number comes out.
        pad.InputValue = start;
        pad.show();
        for (const QString& k : keys)
            QTest::mouseClick(pad.key(k), Qt::LeftButton);
        QCOMPARE(pad.InputText, text);
        // A refused entry must leave InputValue at its start, so the value column counts only for
        // rows without a message.
        QCOMPARE(pad.InputValue, message.isEmpty() ? value : start);
        QCOMPARE(app->prompt.last(), message);
        // The pad stays open exactly when it complained, so that the operator can correct the
        // entry.
        QCOMPARE(pad.isVisible(), !message.isEmpty());
    }

    // What a physical keyboard types into the field, an input method's full-width forms too.
    void keypadTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("ASCII") << "12.5" << 12.5 << "";
        // Full-width digits and the full-width dot count as their ASCII forms, so this parses to
        // 12.5.
        QTest::newRow("full-width") << "１２．５" << 12.5 << "";
        QTest::newRow("full-width minus") << "－３" << -3.0 << "";
        // These are decimal digits to Unicode as well, and QChar::isDigit() accepts them. The row
        // holds the pad to the narrower set of ASCII and full-width forms.
        QTest::newRow("Arabic-Indic digits") << "\u0661\u0662" << 0.0 << "输入不合法!";
    }
    void keypadTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, message);
        TFrmPub_NumberKeyboard pad(app->ctx());
        pad.show();
        // setText() bypasses the pad's own keys, so whatever was typed is first judged when ok is
        // pressed.
        pad.EdtInputNumber->setText(typed);
        QTest::mouseClick(pad.key(QStringLiteral("ok")), Qt::LeftButton);
        QCOMPARE(app->prompt.last(), message);
        QCOMPARE(pad.isVisible(), !message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(pad.InputValue, value);
            // The text comes back as typed and is not normalised: a full-width 12.5 gives the
            // number 12.5, but InputText keeps the full-width characters.
            QCOMPARE(pad.InputText, typed);
        }
    }

    void keypadStarClears()
    {
        TFrmPub_NumberKeyboard pad(app->ctx());
        pad.show();
        pad.EdtInputNumber->setText(QStringLiteral("42"));
        // The asterisk acts as a clear key: it empties the whole field, here "42", and is not
        // inserted itself.
        QTest::keyClick(pad.EdtInputNumber, Qt::Key_Asterisk, Qt::NoModifier);
        QVERIFY(pad.EdtInputNumber->text().isEmpty());
    }

    void keyboard()
    {
        TFrmPub_Keyboard kb(app->ctx());
        // The title has to be set before show() to appear as the window caption checked below.
        kb.Title = QStringLiteral("房床号");
        kb.show();
        QCOMPARE(kb.windowTitle(), QStringLiteral("房床号"));
        // The leading blank is there to be dropped: pressing A on " 8" must give "8A", so the key
        // trims as well as appends.
        kb.EdtInput->setText(QStringLiteral(" 8"));
        QTest::mouseClick(kb.charButton(u'A'), Qt::LeftButton);
        QCOMPARE(kb.EdtInput->text(), QStringLiteral("8A"));
        // Blanks alone count as no input, so Confirm() refuses them with the same prompt as an
        // empty field.
        kb.EdtInput->setText(QStringLiteral("   "));
        kb.Confirm();
        QCOMPARE(app->prompt.last(), QStringLiteral("输入不能为空!"));
        kb.EdtInput->setText(QStringLiteral("B-2"));
        // Escape discards the pending "B-2"; an empty Result is how this dialog reports that
        // nothing was entered.
        QTest::keyClick(&kb, Qt::Key_Escape);
        QVERIFY(kb.Result.isEmpty());
    }

    // Which typed or chosen text closes each reason picker.
    void reasonPickers_data()
    {
        // The text column serves twice: it is what gets typed, or the caption of the button
        // pressed, and after trimming it is also the expected ChosenReason. The rows centre on
        // "n", which is the give-up mark and here also the name of a stored reason.
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closed");
        // The two pickers treat "n" in opposite ways. The cancel picker closes on a typed "n" and
        // stays open on a button named "n"; the give picker does the reverse.
        QTest::newRow("cancel: typed n gives up") << true << "type"
                                                  << "n" << true;
        QTest::newRow("give: typed n stays") << false << "type"
                                             << "n" << false;
        QTest::newRow("cancel: button n stays") << true << "button"
                                                << "n" << false;
        QTest::newRow("give: button n closes") << false << "button"
                                               << "n" << true;
        // Two blanks trim to an empty reason, which does not close the picker.
        QTest::newRow("empty text stays") << true << "type"
                                          << "  " << false;
        // The blanks around the reason are dropped, so ChosenReason must be "熟客".
        QTest::newRow("typed reason") << false << "type"
                                      << " 熟客 " << true;
    }
    void reasonPickers()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(bool, closed);
        // One reason named "n" goes into each table, so whichever picker the row asks for has
        // exactly one button and that button collides with the give-up mark.
        db().exec(QStringLiteral("INSERT INTO Sys_CanReason (ReasonID, cancelReason, MokuanID) "
                                 "VALUES ('1', 'n', 'CY')"));
        db().exec(QStringLiteral(
            "INSERT INTO Sys_GiveReason (GiveReasonID, GiveReasonName) VALUES ('1', 'n')"));
        // Held by the common base, so the same steps run against both pickers.
        std::unique_ptr<TFrmPub_ReasonPicker> p;
        if (cancel)
            p = std::make_unique<TFrmPub_CancelReason>(app->ctx());
        else
            p = std::make_unique<TFrmPub_GiveReason>(app->ctx());
        p->show();
        QCOMPARE(p->reasonButtons().size(), 1);
        if (how == u"type") {
            p->EdtInputTxt->setText(text);
            // Return in the text field confirms what was typed; no separate button is pressed.
            QTest::keyClick(p->EdtInputTxt, Qt::Key_Return);
        } else {
            QTest::mouseClick(p->reasonButtons().first(), Qt::LeftButton);
        }
        QCOMPARE(!p->isVisible(), closed);
        // ChosenReason is filled even in the rows where the picker stays open, so it does not tell
        // by itself whether the choice was accepted.
        QCOMPARE(p->ChosenReason, text.trimmed());
        // Escape overwrites whatever was chosen with "n", also in the rows where the picker has
        // already closed.
        QTest::keyClick(p.get(), Qt::Key_Escape);
        QCOMPARE(p->ChosenReason, QStringLiteral("n"));
    }

    // The operator's password is "old" in all rows. In the refused rows the works column is "old"
    // again, which proves that the refusal left the stored password alone.
    void personalSettings_data()
    {
        QTest::addColumn<QString>("stored"); // "hash" or the plain stored text
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("works"); // the password that logs in afterwards
        QTest::newRow("changed") << "hash"
                                 << "old"
                                 << "n1"
                                 << "n1"
                                 << "操作成功!"
                                 << "n1";
        // The new password and its repetition agree here, so only the old password can be the
        // reason for the refusal.
        QTest::newRow("wrong old") << "hash"
                                   << "bad"
                                   << "n1"
                                   << "n1"
                                   << "旧密码输入不正确！"
                                   << "old";
        QTest::newRow("mismatch") << "hash"
                                  << "old"
                                  << "n1"
                                  << "n2"
                                  << "新密码两次输入不相等!"
                                  << "old";
        // Both new fields are empty and therefore equal, so the comparison of the two would let
        // this through; emptiness needs its own check.
        QTest::newRow("empty new refused") << "hash"
                                           << "old"
                                           << ""
                                           << ""
                                           << "新密码不能为空!"
                                           << "old";
        // An account may still hold its password as plain text. It is accepted as the old password
        // once, and the change replaces it with a hash.
        QTest::newRow("plain old accepted") << "old"
                                            << "old"
                                            << "n1"
                                            << "n1"
                                            << "操作成功!"
                                            << "n1";
    }
    void personalSettings()
    {
        QFETCH(QString, stored);
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, works);
        // The returned key is the account's OpLsh, which the queries below use to find the row.
        const QString key =
            app->addOperator(QStringLiteral("7001"), QStringLiteral("自己"), QStringLiteral("old"));
        // This has to happen before loginAs(), so that the operator logs in with the plain text
        // already in the account.
        if (stored != u"hash")
            db().exec(QStringLiteral("UPDATE Sys_Account SET Password = :p WHERE OpLsh = :k"),
                      {{QStringLiteral("p"), stored}, {QStringLiteral("k"), key}});
        app->loginAs(key);
        TFrmSys_ModPersonInfo w(app->ctx());
        w.show();
        w.EdtOldPassWord->setText(oldPw);
        w.EdtNewPassWord->setText(newPw);
        w.EdtConfimPassWord->setText(confirm);
        w.BtnModPasswordClick();
        QCOMPARE(app->prompt.last(), message);
        // Read from the table and not from the dialog, so the check covers what was really stored.
        const QString now =
            db().scalar(QStringLiteral("SELECT Password FROM Sys_Account WHERE OpLsh = :k"),
                        {{QStringLiteral("k"), key}})
                .toString();
        // This holds for refused rows too: they keep the hash made by addOperator(), while the
        // plain row ends up hashed because its change succeeds.
        QVERIFY(passwords::isHashed(now));
        QVERIFY(passwords::verifyHash(now, works));
        // the logged-in row follows
        QCOMPARE(app->ctx().pubDm().qryLogin.text(QStringLiteral("Password")), now);
        // On a combo box that is not editable, setCurrentText() only selects an existing entry, so
        // the text must match one exactly.
        w.imeMode->setCurrentText(QStringLiteral("中文(简体) - 美式键盘"));
        w.BtnModImeClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("设置成功!"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT ShuRuFa FROM Sys_Account WHERE OpLsh = :k"),
                             {{QStringLiteral("k"), key}})
                     .toString(),
                 QStringLiteral("中文(简体) - 美式键盘"));
    }

    void surnamePicker()
    {
        TFrmPub_BaiJiaXing w(app->ctx());
        w.show();
        // The surname field is still empty, so nothing is added and the prompt asks for a surname.
        w.BtnAddSurnameClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("请输入百家姓!"));
        for (int i = 0; i < 2; ++i) {
            // Moves the test clock on by one millisecond before each addition, so the two equal
            // surnames are never added at the same clock reading.
            app->clock.set(app->clock.now().addMSecs(1));
            w.EdtSurname->setText(QStringLiteral("欧阳"));
            w.BtnAddSurnameClick();
        }
        QCOMPARE(w.surnameButtons().size(), 2); // a repeated surname gets its own button
        w.EdtSurname->setText(QStringLiteral("欧阳"));
        // Deleting by name removes one of the two equal entries, not both: two buttons become one.
        w.BtnDelSurnameClick();
        QCOMPARE(w.surnameButtons().size(), 1);
        QCOMPARE(w.EdtSalutation->text(), QStringLiteral("先生"));
        // The salutation was filled in without the test's doing. Emptying it makes the result the
        // bare surname.
        w.EdtSalutation->setText(QString());
        QTest::mouseClick(w.surnameButtons().first(), Qt::LeftButton);
        QCOMPARE(w.Result, QStringLiteral("欧阳"));
    }

    void attributePicker()
    {
        TFrmPub_ClientInfo w(app->ctx());
        // Selects the group of attributes to work on and has to be set before show().
        w.ItemTypeID = QStringLiteral("KLY");
        w.show();
        w.BtnAddClick();
        // Writes into the row that BtnAddClick() has just started; nothing here saves it
        // explicitly.
        w.qryItems.setValue(QStringLiteral("ItemName"), QStringLiteral("团购"));
        // Escape gives up the choice but not the edit: Result stays empty, yet the new row must be
        // found in the table below.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.Result.isEmpty());
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT ItemName FROM HR_InitData WHERE ItemTypeID = 'KLY'"))
                .toString(),
            QStringLiteral("团购"));
        // A second window starts from the table, so it shows that the row was stored and not just
        // held by the first one. Ok then returns the name in the current row.
        TFrmPub_ClientInfo again(app->ctx());
        again.ItemTypeID = QStringLiteral("KLY");
        again.show();
        again.BtnOkClick();
        QCOMPARE(again.Result, QStringLiteral("团购"));
    }

    void codeEdit()
    {
        QWidget host;
        // The edit is declared after its parent and so is destroyed first, which removes it from
        // the parent's children. In the reverse order the parent would delete a local object.
        TCodeEdMlt edit(app->prompt, &host);
        edit.setObjectName(QStringLiteral("EdtCode"));
        // Setting a code before any query is attached is reported through the prompt, and the
        // message names the control by its object name.
        edit.setCodeText(QStringLiteral("x"));
        QVERIFY(app->prompt.last().contains(QStringLiteral("EdtCode>'s CodeQuery Not be setted!")));
        Dataset q(&db());
        q.setSql(QStringLiteral(
            "SELECT GiveReasonID, GiveReasonName FROM Sys_GiveReason ORDER BY GiveReasonID"));
        // Inserted before open(), so that the dataset holds this row when it loads.
        db().exec(QStringLiteral(
            "INSERT INTO Sys_GiveReason (GiveReasonID, GiveReasonName) VALUES ('01', '生日')"));
        edit.setCodeQuery(&q);
        q.open();
        // An unknown return field is reported with its name as soon as it is set, not when a value
        // is taken.
        edit.setReturnFieldName(QStringLiteral("Nope"));
        QCOMPARE(app->prompt.last(), QStringLiteral("\"Nope\"字段不存在"));
        int changes = 0;
        connect(&edit, &TCodeEdMlt::OnCodeChange, this, [&changes] { ++changes; });
        // The hook changes only what is displayed. Code "01" shows as "理由01", while CodeText()
        // still returns "01".
        edit.OnGetDisplayText = [](TCodeEdMlt*, QString& text) {
            text = QStringLiteral("理由") + text;
        };
        // Setting the code from the program is silent; OnCodeChange is raised only once
        // takeValue() takes it over, so the counter goes from 0 to 1 there.
        edit.setCodeText(QStringLiteral("01"));
        QCOMPARE(changes, 0);
        QCOMPARE(edit.displayText(), QStringLiteral("理由01"));
        edit.takeValue(true);
        QCOMPARE(changes, 1);
        QCOMPARE(edit.CodeText(), QStringLiteral("01"));
        // A read-only edit ignores its button, so no drop-down comes into being.
        edit.setReadOnly(true);
        edit.ButtonClick();
        QVERIFY(!edit.dropDown());
        TKorvaneHotelBtn btn;
        int dbl = 0;
        connect(&btn, &TKorvaneHotelBtn::OnDblClick, this, [&dbl] { ++dbl; });
        QTest::mouseDClick(&btn, Qt::LeftButton);
        QCOMPARE(dbl, 1);
    }

    // Renders every dialog over the demo venue's kind of rows.
    void screenshots()
    {
        QString out = test::screenshotDir();
        QVERIFY(QDir().mkpath(out));
        // The venue row is added only when the table has none, and before the operator, whose
        // login supplies the hotel ID used below.
        if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM HR_Corp")).toInt() == 0)
            db().exec(QStringLiteral(
                "INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('KV', '云泉温泉度假村')"));
        app->loginAs(
            app->addOperator(QStringLiteral("0001"), QStringLiteral("经理"), QStringLiteral("a")));
        // The rows below carry the hotel ID of the logged-in operator, so they belong to the same
        // venue as the login.
        const QString hotel = app->ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
        // The codes form a tree by prefix: 001001 (收银组) lies under 001 (前厅部). The warehouses below
        // are coded in the same way.
        db().exec(QStringLiteral(
                      "INSERT INTO HR_Department (DepartmentSN, DepartmentName, HotelID) VALUES"
                      " ('001', '前厅部', :h), ('001001', '收银组', :h), ('002', '水疗部', :h)"),
                  {{QStringLiteral("h"), hotel}});
        db().exec(
            QStringLiteral(
                "INSERT INTO HR_Employe (EmployeSN, EmployeName, DepartmentSN, DepartmentName,"
                " HotelID, Sex) VALUES ('1001', '李收银', '001001', '收银组', :h, '女'),"
                " ('2001', '张技师', '002', '水疗部', :h, '男')"),
            {{QStringLiteral("h"), hotel}});
        db().exec(QStringLiteral(
                      "INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, HotelID) VALUES"
                      " ('001', '总仓', :h), ('001001', '酒水仓', :h), ('002', '前台吧台', :h)"),
                  {{QStringLiteral("h"), hotel}});
        // Goods types use four digits per level, so 00010001 (啤酒) lies under 0001 (酒水饮料).
        db().exec(
            QStringLiteral("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName) VALUES"
                           " ('0001', '酒水饮料'), ('00010001', '啤酒'), ('0002', '水疗耗材')"));
        // The pinyinma values are the initials of the pinyin, such as "kqs" for 矿泉水 (kuang quan
        // shui).
        db().exec(QStringLiteral(
            "INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName, UnitID,"
            " pinyinma, Price, RealNumber) VALUES ('YL001', '矿泉水', '0001', '酒水饮料',"
            " '瓶', 'kqs', 5, 120), ('YL002', '青岛啤酒', '00010001', '啤酒', '瓶', 'qdpj', 15, "
            "60)"));
        // The two stock rows add up to the goods row's RealNumber: 100 + 20 = 120.
        db().exec(QStringLiteral(
            "INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES"
            " ('YL001', '001001', 100), ('YL001', '002', 20)"));
        const char* reasons[] = {"客人不要了", "点错项目", "等待太久", "技师未到", "重复下单"};
        // The counter runs on through both loops: the reasons get 1 to 5 and the surnames 6 to 17.
        // The attribute rows use codes a1 to a3 and so stay apart from these.
        int n = 0;
        for (const char* r : reasons)
            db().exec(QStringLiteral(
                          "INSERT INTO Sys_CanReason (ReasonID, cancelReason) VALUES (:id, :r)"),
                      {{QStringLiteral("id"), QString::number(++n)},
                       {QStringLiteral("r"), QString::fromUtf8(r)}});
        const char* names[] = {"张", "王", "李", "赵", "刘", "陈",
                               "杨", "黄", "周", "吴", "林", "郑"};
        for (const char* s : names)
            db().exec(QStringLiteral("INSERT INTO HR_InitData (ItemCode, ItemTypeID, ItemName) "
                                     "VALUES (:c, 'BJX', :n)"),
                      {{QStringLiteral("c"), QString::number(++n)},
                       {QStringLiteral("n"), QString::fromUtf8(s)}});
        db().exec(QStringLiteral(
            "INSERT INTO HR_InitData (ItemCode, ItemTypeID, ItemName) VALUES"
            " ('a1', 'KLY', '散客'), ('a2', 'KLY', '团购'), ('a3', 'KLY', '熟客介绍')"));

        // The event loop gets time to lay out and paint before the grab. A failed save is recorded
        // and leaves only this lambda, so the dialogs after it are still rendered.
        const auto shot = [&out](QWidget& w, const char* file) {
            w.show();
            test::settleWidgets();
            QVERIFY(w.grab().save(QDir(out).filePath(QString::fromLatin1(file))));
            w.hide();
        };
        {
            // Each dialog lives in its own block and is destroyed before the next one is built.
            TFrmSys_CardAuditLogin w(app->ctx());
            w.AuditCode = QStringLiteral("ItemCancel");
            shot(w, "supervisor_auth.png");
        }
        {
            TFrmPub_CancelReason w(app->ctx());
            shot(w, "cancel_reason.png");
        }
        {
            TFrmPub_GiveReason w(app->ctx());
            shot(w, "give_reason.png");
        }
        {
            TFrmPub_NumberKeyboard w(app->ctx());
            w.InputValue = 12.5;
            shot(w, "number_keypad.png");
        }
        {
            TFrmPub_Keyboard w(app->ctx());
            w.Title = QStringLiteral("房床号");
            shot(w, "keyboard.png");
        }
        {
            TFrmSys_ModPersonInfo w(app->ctx());
            shot(w, "personal_settings.png");
        }
        {
            TFrmHR_DepartmentChoice w(app->ctx());
            shot(w, "department_choice.png");
        }
        {
            TFrmHR_EmployeChoice w(app->ctx());
            shot(w, "employee_choice.png");
        }
        {
            TFrmCK_WarehouseChoice w(app->ctx());
            shot(w, "warehouse_choice.png");
        }
        {
            TFrmCK_GoodsChoice w(app->ctx());
            shot(w, "goods_choice.png");
        }
        {
            TFrmCK_GoodsChoiceByPinYingMa w(app->ctx());
            // Of the Latin text in the seeded goods, only the codes YL001 and YL002 contain this
            // letter.
            w.GoodsID = QStringLiteral("y");
            shot(w, "goods_by_text.png");
        }
        {
            TFrmCK_GoodsTypeChoice w(app->ctx());
            shot(w, "goods_type_choice.png");
        }
        {
            TFrmCK_GoodsByGoodsID w(app->ctx());
            // This is the one article with stock rows, in two warehouses, so the picture has a
            // split to show.
            w.GoodsID = QStringLiteral("YL001");
            shot(w, "goods_by_warehouse.png");
        }
        {
            TFrmPub_BaiJiaXing w(app->ctx());
            shot(w, "surname_picker.png");
        }
        {
            TFrmPub_ClientInfo w(app->ctx());
            w.ItemTypeID = QStringLiteral("KLY");
            shot(w, "attribute_picker.png");
        }
    }
};

// Q_OBJECT is used in a source file here, so the moc file has to be included below, after the
// class is complete.
KORVANE_TEST_CLASS(TstTouchDialogs)
#include "tst_touchdialogs.moc"
