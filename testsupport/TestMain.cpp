#include "TestMain.h"

#include "app/ProgramStart.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <map>
#include <string>

namespace korvane::test {

namespace {
std::map<std::string, TestFactory>& registry()
{
    static std::map<std::string, TestFactory> r;
    return r;
}
} // namespace

int registerTestClass(const char* name, TestFactory factory)
{
    registry()[name] = std::move(factory);
    return 0;
}

int runTests(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Message boxes and standard buttons read as the programs show them.
    korvane::installQtTranslations();
    if (argc >= 2 && std::string(argv[1]) == "--classes") {
        for (const auto& [name, f] : registry())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc >= 2 && argv[1][0] != '-') {
        auto it = registry().find(argv[1]);
        if (it == registry().end()) {
            std::fprintf(stderr, "no test class %s\n", argv[1]);
            return 2;
        }
        auto obj = it->second();
        // argv[1] (the class) is dropped; the rest are Qt Test's own arguments.
        std::vector<char*> args{argv[0]};
        for (int i = 2; i < argc; ++i)
            args.push_back(argv[i]);
        return QTest::qExec(obj.get(), int(args.size()), args.data());
    }
    // No class named: run every class (handy by hand).
    int failures = 0;
    for (const auto& [name, f] : registry()) {
        auto obj = f();
        failures += QTest::qExec(obj.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace korvane::test

int main(int argc, char** argv)
{
    return korvane::test::runTests(argc, argv);
}
