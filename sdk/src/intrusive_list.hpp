// Appending to the library's intrusive doubly linked lists (records, children, initialisers).
#pragma once

template <class Node, Node *Node::*Next, Node *Node::*Previous>
void ZrAppendNode(Node *&first, Node *&last, Node *node)
{
    node->*Next = nullptr;
    node->*Previous = last;
    if (last)
        last->*Next = node;
    else
        first = node;
    last = node;
}
