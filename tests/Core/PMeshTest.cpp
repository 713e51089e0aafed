#include "Core/PMesh.h"

#include <gtest/gtest.h>

#include "Core/PBaseItem.h"

TEST(PMesh, StartsEmptyUnderItsName)
{
    const PMesh named("island");
    EXPECT_STREQ("island", named.GetName());
    EXPECT_EQ(0u, named.GetID());
    EXPECT_TRUE(named.GetVertices().IsEmpty());
    EXPECT_TRUE(named.GetFaces().IsEmpty());
    const PMesh unnamed(nullptr);
    EXPECT_STREQ("", unnamed.GetName());
}

TEST(PMesh, OwnsItsListsAndIsFoundByName)
{
    // Deleting through the base type frees the vertices and faces too (the leak checker of the
    // sanitizer build watches this).
    PArraySTL<PBaseItem*> items;
    PMesh* mesh = new PMesh("hut");
    mesh->GetVertices().Add(new PVector3(1, 2, 3));
    mesh->GetFaces().Add(new PMeshFace{{0, 0, 0}});
    items.Add(mesh);
    items.Add(new PMesh("well"));
    EXPECT_EQ(mesh, FindItemByName(items, "hut"));
    EXPECT_EQ(1u, mesh->GetVertices().GetSize());
    EXPECT_FLOAT_EQ(2.0f, mesh->GetVertices()[0]->y);
    items.DeleteAll();
}
