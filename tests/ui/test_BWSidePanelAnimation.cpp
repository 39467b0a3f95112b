#include "BWSidePanelAnimation.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window holding a donor view at (100, 10), 300 x 200, and a loose panel 80 wide.
struct Scene {
    Scene()
    {
        window.resize(600, 300);
        donor = new QWidget(&window);
        donor->setGeometry(100, 10, 300, 200);
        new QWidget(&window);  // a sibling above the donor
        panel.resize(80, 50);
    }
    QWidget window;
    QWidget *donor;
    QWidget panel;
};

} // namespace

TEST(BWSidePanelAnimation, SlidesALoosePanelInFromTheDonorsEdge)
{
    struct Case {
        bool right;
        QRect panel;
        QRect donor;
    };
    const Case cases[] = {
        // On the right the panel moves in from the donor's right edge, which follows it.
        {true, QRect(320, 10, 80, 200), QRect(100, 10, 220, 200)},
        // On the left it moves in from the donor's left edge, which gives way.
        {false, QRect(100, 10, 80, 200), QRect(180, 10, 220, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right);
        Scene scene;
        {
            BWSidePanelAnimation animation(0.05);
            animation.setPanel(&scene.panel);
            animation.setDonor(scene.donor);
            animation.setRight(c.right);
            animation.startAnimation();
        }
        EXPECT_EQ(scene.panel.parentWidget(), &scene.window);
        EXPECT_EQ(scene.panel.geometry(), c.panel);
        EXPECT_EQ(scene.donor->geometry(), c.donor);
        // Stacked directly above the donor.
        const QObjectList &children = scene.window.children();
        EXPECT_EQ(children.indexOf(&scene.panel), children.indexOf(scene.donor) + 1);
        scene.panel.setParent(nullptr);
    }
}

TEST(BWSidePanelAnimation, SlidesAPanelOutAndLetsItGoWithTheAnimation)
{
    Scene scene;
    scene.panel.setParent(&scene.window);
    scene.panel.setGeometry(320, 10, 80, 200);
    scene.donor->setGeometry(100, 10, 220, 200);
    {
        BWSidePanelAnimation animation(0.05);
        animation.setPanel(&scene.panel);
        animation.setDonor(scene.donor);
        animation.setRight(true);
        animation.startAnimation();
        EXPECT_EQ(scene.panel.x(), 400);
        EXPECT_EQ(scene.donor->geometry(), QRect(100, 10, 300, 200));
        EXPECT_EQ(scene.panel.parentWidget(), &scene.window);
    }
    EXPECT_EQ(scene.panel.parentWidget(), nullptr);
    EXPECT_FALSE(scene.panel.isVisible());
}
