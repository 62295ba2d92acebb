// The main of every test executable that makes windows: Qt runs on its offscreen platform,
// so tests need no display and see the same fonts and metrics everywhere.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
