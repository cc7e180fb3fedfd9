#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// Recordsets in the published XML persistence format of the classic data
// objects: an element `xml` declaring the prefixes s, dt, rs and z; in it
// `s:Schema` with one `s:ElementType` "row" declaring each column as an
// `s:AttributeType` (name, ordinal, data type, length, nullability), then
// `rs:data` with one `z:row` per record, each non-Null column an attribute.
// Files written by the older Windows program are read as well.
namespace ado {

// Writes the rowset of rs (every row, in its order) at the writer's position.
void writeRowsetXml(QXmlStreamWriter &out, Recordset &rs);

// Reads the rowset whose `xml` element the reader stands on (its start tag
// just read) up to and including its end tag. The recordset is detached (no
// connection), holds the file's columns by name and its rows in file order,
// and stands on its first row. Throws Error on a malformed rowset.
RecordsetPtr readRowsetXml(QXmlStreamReader &in);

}
