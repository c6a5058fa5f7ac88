// Several Qt Test classes share one executable per subsystem. Each class registers
// itself; "tst --classes" lists them and "tst <Class> [qtest args]" runs one, which is how
// CTest runs every test function on its own.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace korvane::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
int registerTestClass(const char* name, TestFactory factory);
int runTests(int argc, char** argv);

} // namespace korvane::test

#define KORVANE_TEST_CLASS(Class)                                                                  \
    static const int korvane_test_registered_##Class =                                             \
        korvane::test::registerTestClass(#Class, [] { return std::make_unique<Class>(); });
