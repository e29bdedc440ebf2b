/*
 * Tests the intrusive handle list, where head and tail sentinels bound a doubly linked chain of
 * nodes embedded in their owners. Each test checks the forward and backward links against each
 * other and checks which calls the sentinels refuse.
 */
#include "library/base/handle_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The node is embedded in its owner, and LinkHandleNode stores the pointer it is given in
// node.data, so the data can lead back to the owner.
struct Owner {
    HANDLENODE node;
    int value;
};

// Collects handles from head to tail. It stops at the tail or at a null link, so a broken chain
// ends the walk instead of running past the sentinel.
std::vector<int> Walk(const HANDLENODE &head, const HANDLENODE &tail) {
    std::vector<int> handles;
    for (const HANDLENODE *n = head.next; n != &tail && n != nullptr; n = n->next) handles.push_back(n->handle);
    // The back links must agree with the forward walk.
    std::vector<int> backwards;
    // Inserting at the front turns the tail-to-head walk back into head-to-tail order, so the two
    // vectors compare directly.
    for (const HANDLENODE *n = tail.previous; n != &head && n != nullptr; n = n->previous)
        backwards.insert(backwards.begin(), n->handle);
    EXPECT_EQ(handles, backwards);
    return handles;
}

// Each link goes directly after head, so the newest node comes first: linking 100, 101 and 102
// walks as 102, 101, 100.
TEST(HandleList, NewestFirstAndUnlink) {
    HANDLENODE head, tail;
    EXPECT_EQ(InitHandleNodeList(&head, &tail), 0);
    EXPECT_EQ(head.handle, -1);
    EXPECT_EQ(tail.handle, -1);
    EXPECT_EQ(head.previous, nullptr);
    EXPECT_EQ(tail.next, nullptr);
    EXPECT_TRUE(Walk(head, tail).empty());

    Owner owners[3] = {};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LinkHandleNode(&head, &owners[i].node, 100 + i, &owners[i]), 0);
        EXPECT_EQ(owners[i].node.data, &owners[i]);
    }
    EXPECT_EQ(Walk(head, tail), (std::vector<int>{102, 101, 100}));

    // Unlinking leaves the node's own links, so a walk can step on from it.
    EXPECT_EQ(UnlinkHandleNode(&owners[1].node), 0);
    // Owner 1 sat between 102 and 100, and its next still points at owner 0 after the unlink.
    EXPECT_EQ(owners[1].node.next, &owners[0].node);
    EXPECT_EQ(Walk(head, tail), (std::vector<int>{102, 100}));
    EXPECT_EQ(UnlinkHandleNode(&owners[2].node), 0);
    EXPECT_EQ(UnlinkHandleNode(&owners[0].node), 0);
    EXPECT_EQ(head.next, &tail);
    EXPECT_EQ(tail.previous, &head);
}

// A sentinel is never unlinked, and nothing links after the tail; the refused calls leave head and
// tail joined.
TEST(HandleList, SentinelsAreRefused) {
    HANDLENODE head, tail, node;
    InitHandleNodeList(&head, &tail);
    EXPECT_EQ(UnlinkHandleNode(&head), -1);
    EXPECT_EQ(UnlinkHandleNode(&tail), -1);
    EXPECT_EQ(LinkHandleNode(&tail, &node, 1, nullptr), -1);
    EXPECT_EQ(head.next, &tail);
    EXPECT_EQ(tail.previous, &head);
    // Linking after an inner node puts it there.
    HANDLENODE a, b;
    LinkHandleNode(&head, &a, 1, nullptr);
    // b goes between a and the tail, so the walk is 1, 2.
    LinkHandleNode(&a, &b, 2, nullptr);
    EXPECT_EQ(Walk(head, tail), (std::vector<int>{1, 2}));
}

}  // namespace
