// A complete, comparable picture of a partition's kernel state for round-trip checks: every
// body with its faces, edges and vertices (tags, identifiers, vertex positions, surface
// classes), every group with its members, every attribute with its owner and integers, and
// the free geometry.
#pragma once

#include "KernelTestBase.h"

#include <map>
#include <sstream>
#include <string>

// Builds a text snapshot of a partition's kernel state, so that two snapshots can be compared as
// plain strings. DescribePartition walks each body and writes its tag and identifier. It then
// writes the body's faces, edges and vertices in the order the three list calls return them, each
// with class, tag and identifier, with vertices adding their point position and faces their
// surface tag and class. The body's groups and their members follow. DescribeAttributes appends
// each entity's attributes of the given definition, with their integers, onto that entity's line,
// and the partition's free geometry closes the text.
inline void DescribeAttributes(int owner, int attdef, std::ostringstream& out)
{
    int n = 0;
    int* attribs = nullptr;
    // When asking for attributes fails, nothing is appended, so the entity's line reads the same
    // as one with no attributes.
    if (BQ_ENTITY_ask_attribs(owner, attdef, &n, &attribs) != 0)
        return;
    for (int a : Take(n, attribs)) {
        int m = 0;
        int* ints = nullptr;
        out << " attrib " << a;
        if (BQ_ATTRIB_ask_ints(a, 0, &m, &ints) == 0)
            for (int v : Take(m, ints))
                out << " =" << v;
    }
}

inline std::string DescribePartition(int partition, int attdef = 0)
{
    std::ostringstream out;
    // Twelve significant digits, so vertex positions that differ beyond the stream's default six
    // digits still give different text.
    out.precision(12);
    int n = 0;
    int* bodies = nullptr;
    BQ_PARTITION_ask_bodies(partition, &n, &bodies);
    for (int body : Take(n, bodies)) {
        int id = 0;
        BQ_ENTITY_ask_identifier(body, &id);
        out << "body " << body << " id " << id;
        DescribeAttributes(body, attdef, out);
        out << "\n";
        for (ListCall call : {ListCall(BQ_BODY_ask_faces), ListCall(BQ_BODY_ask_edges),
                              ListCall(BQ_BODY_ask_vertices)}) {
            for (int tag : List(call, body)) {
                BQ_ENTITY_ask_identifier(tag, &id);
                out << "  " << ClassOf(tag) << " " << tag << " id " << id;
                int geom = 0;
                // Only vertices and faces get geometry written; an edge line carries just its
                // class, tag, identifier and attributes.
                if (ClassOf(tag) == BQ_CLASS_vertex) {
                    BQ_VERTEX_ask_point(tag, &geom);
                    BQ_POINT_sf_t sf{};
                    BQ_POINT_ask(geom, &sf);
                    out << " at " << sf.position.coord[0] << "," << sf.position.coord[1] << ","
                        << sf.position.coord[2];
                } else if (ClassOf(tag) == BQ_CLASS_face) {
                    BQ_FACE_ask_surf(tag, &geom);
                    out << " surf " << geom << " class " << ClassOf(geom);
                }
                DescribeAttributes(tag, attdef, out);
                out << "\n";
            }
        }
        int* groups = nullptr;
        BQ_PART_ask_groups(body, &n, &groups);
        for (int group : Take(n, groups)) {
            out << "  group " << group << ":";
            for (int member : List(BQ_GROUP_ask_entities, group))
                out << " " << member;
            DescribeAttributes(group, attdef, out);
            out << "\n";
        }
    }
    int* geoms = nullptr;
    BQ_PARTITION_ask_geoms(partition, &n, &geoms);
    for (int geom : Take(n, geoms))
        out << "geom " << geom << " class " << ClassOf(geom) << "\n";
    return out.str();
}
