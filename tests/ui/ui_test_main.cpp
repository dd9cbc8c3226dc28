// The window tests' main: one QApplication for every test, on the offscreen
// platform unless the caller chose another.
#include <QApplication>
#include <gtest/gtest.h>

#include <malloc.h>

int main(int argc, char** argv)
{
    // One heap for every thread, so that the memory test's count of bytes in
    // use (which reads the main heap) sees what the workers keep too.
    mallopt(M_ARENA_MAX, 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
