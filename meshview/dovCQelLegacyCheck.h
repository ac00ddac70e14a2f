#pragma once
// Checks that keep malformed legacy poly-data files away from the toolkit's reader, which
// trusts every count, id and offset a file states: it reads past its buffers on a cell
// count larger than the data, allocates whatever a count claims, and hands out-of-range
// point ids to the renderer.
#include <cstdint>
#include <string>

class vtkPolyData;

// What a file states it holds: its points and the cells of each of its four cell sections.
struct dovQelLegacyFileCounts {
    uint64_t points = 0;
    uint64_t verts = 0;
    uint64_t lines = 0;
    uint64_t polys = 0;
    uint64_t strips = 0;
};

// True when the file is a poly-data file (ASCII or binary, versions before 5 and 5.x)
// whose every section can be read as it claims: each count fits in the bytes that remain,
// each value parses as its type, every cell lists at least one point id and only ids below
// the number of points, the 5.x offsets rise strictly from 0 to the size of the connectivity,
// and no section is given twice. Files with sections this check does not know are refused as
// well. A sound file's stated counts are put in `stated` when it is given.
bool dovQelLegacyFileIsSound(const std::string& content, dovQelLegacyFileCounts* stated = nullptr);

// True when the poly data holds every point and cell the file stated: the toolkit's reader
// skips some cell sections it cannot take (a 5.x section whose offsets or ids are not both of
// its own integer types) without a word.
bool dovQelPolyDataHoldsCounts(vtkPolyData* polyData, const dovQelLegacyFileCounts& stated);

// True when every cell of the poly data lists existing points and its point and cell data
// arrays have one tuple per point or cell.
bool dovQelPolyDataIsSound(vtkPolyData* polyData);
