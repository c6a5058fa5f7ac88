/*
 * Gives a test one program context over its own branch and head office databases. Construction
 * sets up the databases and writes the ini naming them; start() then runs the program's start-up
 * on that context and turns a failure into a DbError. addOperator queries the branch connection,
 * so it belongs after start().
 */
#include "TestApp.h"

#include "app/ProgramStart.h"
#include "services/Operators.h"

namespace korvane::test {

// Members initialise in declaration order, so the prompt, dialogs, clock and folder exist before
// the context that takes them.
TestApp::TestApp(bool withSeeds)
    : m_dbs(std::make_unique<TestDatabases>(withSeeds)),
      m_ctx(std::make_unique<AppContext>(m_dir.path(), prompt, dialogs, clock))
{
    m_ctx->setMachineName(QStringLiteral("TESTPC"));
    writeIni();
}

TestApp::~TestApp()
{
    m_ctx.reset(); // connections close before the databases are dropped
    // On PostgreSQL this releases the pool locks; another process may then borrow the databases
    // and terminate connections left open.
    m_dbs.reset();
}

void TestApp::writeIni()
{
    auto section = [&](const QString& name, const ConnectionSettings& s) {
        if (s.driver == DbDriver::Sqlite) {
            m_ctx->ini().writeStrings(name, {{QStringLiteral("dbdriver"), QStringLiteral("sqlite")},
                                             {QStringLiteral("dbname"), s.database}});
        } else {
            m_ctx->ini().writeStrings(
                name, {{QStringLiteral("dbdriver"), QStringLiteral("postgres")},
                       {QStringLiteral("dbserver"), s.server + u':' + QString::number(s.port)},
                       {QStringLiteral("dbname"), s.database},
                       {QStringLiteral("dbUserID"), s.user},
                       {QStringLiteral("dbPassword"), QString()}});
        }
    };
    section(QStringLiteral("Korvane"), m_dbs->branch());
    section(QStringLiteral("ZongDian"), m_dbs->headOffice());
}

void TestApp::start()
{
    // The connection settings window is not scripted here: a test database that cannot be
    // opened is a broken fixture, not a case to answer.
    if (!startProgram(*m_ctx))
        throw DbError(QStringLiteral("test start-up failed: ") + m_ctx->pubDm().lastConnectError() +
                      u' ' + prompt.last());
}

QString TestApp::addOperator(const QString& staffNo, const QString& name, const QString& password,
                             const QList<int>& rights, const QString& cardNo)
{
    // The lowest HotelID becomes the new operator's branch.
    const QString hotel =
        branch()
            .scalar(QStringLiteral("SELECT HotelID FROM HR_Corp ORDER BY HotelID LIMIT 1"))
            .toString();
    return createOperator(branch(), {staffNo, name, cardNo, password, hotel, rights});
}

void TestApp::loginAs(const QString& opLsh)
{
    loginAs(*m_ctx, opLsh);
}

void TestApp::loginAs(AppContext& ctx, const QString& opLsh)
{
    // No password is checked. The LEFT JOIN keeps an account whose HotelID has no HR_Corp row,
    // with null hotel columns; an unknown key selects no row.
    ctx.pubDm().qryLogin.open(
        QStringLiteral("SELECT A.*, B.HotelName, B.HotelHpCode FROM Sys_Account A "
                       "LEFT JOIN HR_Corp B ON B.HotelID = A.HotelID WHERE A.OpLsh = :k"),
        {{QStringLiteral("k"), opLsh}});
}

} // namespace korvane::test
