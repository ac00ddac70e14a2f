#pragma once
// A document cut off while it was being appended. A file that grows by appending into a length
// set ahead of what is written (the journal) ends, when its writer is killed, in zero bytes
// after every piece appended so far, and without its end tag; when the record being written
// was large, its first bytes may still be zero while later ones are there. One written piece
// by piece, or cut by hand, ends without its end tag and without zero bytes, possibly right
// after a whole record. Each reads as the children of its root that were complete before the
// first zero byte, closed by the root's end tag: what any reader of the document takes once
// everything from the first zero byte on and the unfinished record before it are taken off and
// the end tag added.

#include <string>

namespace QEL {

// When bytes are such a document whose root element is named rootName (the root not closed
// before the first zero byte), replaces them by the document up to the end of the root's last
// complete child before that byte with the root's end tag added, and answers true. Any other
// bytes are left as they are, for the parser to judge as before.
bool CloseCutOffDocument(std::string& bytes, const char* rootName);

}  // namespace QEL
