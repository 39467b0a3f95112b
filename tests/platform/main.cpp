#include <QCoreApplication>

#include <gtest/gtest.h>

// Notifications reach the main thread and the bus calls are answered through an
// application's event loop.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
