#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace Json {

// The elements of the JSON array that makes up `bytes`, each as the bytes it spans (white
// space around it left out), found by following only strings and brackets: a long list can
// then be read one element at a time (Document::parse of each), its memory that of one
// element rather than of the whole. Nothing when the bytes are not one array with only white
// space around it; an element found may still be malformed inside, which reading it tells.
// The search stops at `limit` + 1 elements, so an array with more is told by that many.
// With `emptied`, each element is also given with every container inside it emptied ("{}" or
// "[]" left in its place, all else as it was), found in the same pass: for reading only an
// object's own plain members, at a fraction of the cost of reading it whole. What is malformed
// inside an emptied container is not seen; what is malformed elsewhere stays so.
std::optional<QList<QByteArrayView>> arrayElements(QByteArrayView bytes, qsizetype limit,
                                                   QList<QByteArray> *emptied = nullptr);

} // namespace Json
