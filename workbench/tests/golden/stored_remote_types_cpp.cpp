/**__SERVICE XML BEGIN__
<?xml version="1.0" encoding="utf-8"?>
<class2 template="basic.cpp" classname="Qz_Service" update="NO">
	<svcdesc>Orders of the "day" ~zolvtern~/ closed</svcdesc>
	<header>#include "QzService.h"
#include &lt;map&gt;
#include &lt;string&gt;&#10;</header>
	<dataset id="IN1" io="INPUT" reserved="NO" comment="order keys">
		<column id="src" type="STRING" comment="where it came from">web "x" &#92; ~zolvtern~/</column>
		<colinfo id="id" type="INT" size="10"></colinfo>
		<colinfo id="name" type="string" size="80" comment="the &quot;name&quot; ~zolvtern~/"></colinfo>
	</dataset>
	<dataset id="IN2" io="INPUT" reserved="YES"></dataset>
	<dataset id="OUT1" io="OUTPUT" reserved="NO">
		<colinfo id="total" type="DECIMAL" size="18"></colinfo>
	</dataset>
	<dataset id="Q1" io="QUERY">
		<colinfo id="a" type="STRING" size="255"></colinfo>
		<colinfo id="b" type="STRING" size="255"></colinfo>
		<record>
			<a>1</a>
			<b>x&lt;y</b>
		</record>
	</dataset>
	<member_var>
		<var id="m_sql" type="Sql" reserved="NO">SELECT a /~zolvtern~ the key ~zolvtern~/
FROM t WHERE b = "x"</var>
		<var id="m_count" type="int" reserved="NO">0</var>
		<var id="m_base" type="int" reserved="YES"></var>
		<var id="m_names" type="std::map&lt;int, std::string&gt;" reserved="NO"></var>
		<var id="m_text" type="const char *" reserved="NO"></var>
		<var id="m_last" type="Qz_Variant*" reserved="NO"></var>
	</member_var>
	<member_func>
		<function id="InitIOData()" needs="YES" visible="YES" returntype="int" defaultreturncode="QZ_SUCCESS" reserved="YES" state="RES_IMP_FUNC">
			<defaultcode>// set up</defaultcode>
		</function>
		<function id="Execute()" needs="YES" visible="YES" returntype="int" defaultreturncode="QZ_SUCCESS" reserved="YES" state="RES_IMP_FUNC"></function>
		<function id="Helper(int a)" needs="YES" visible="YES" returntype="int" reserved="NO" state="NOR_NOT_FUNC"></function>
		<function id="Names(int key) const" needs="YES" visible="YES" returntype="const std::string &amp;" reserved="NO" state="NOR_IMP_FUNC"></function>
	</member_func>
</class2>

__SERVICE XML END__**/
//=---------------------------------------------------------------------------=
//              H  E  A  D  E  R        F  I  L  E
//=---------------------------------------------------------------------------=
#include "QzService.h"
#include <map>
#include <string>

//=---------------------------------------------------------------------------=
//              C L A S S   D E C L A R A T I O N
//=---------------------------------------------------------------------------=
class SvcOrder : public Qz_Service
{
public:
// User variables
public:
	Qz_SqlStmt m_sql;
	int m_count;
	std::map<int, std::string> m_names;
	const char * m_text;
	Qz_Variant* m_last;
// User functions
public:
	virtual int InitIOData();
	virtual int Execute();
	const std::string & Names(int key) const;
};
//=---------------------------------------------------------------------------=
//              M A C R O     D E F I N E
//=---------------------------------------------------------------------------=
DECLARE_SERVICE_DLL_ENTRY("Tarnhold", SvcOrder, 1000)

int SvcOrder::InitIOData()
{
	// set up
	m_sql = "SELECT a /* the key */\n";
	m_sql += "FROM t WHERE b = \"x\"\n";

	Qz_Variant var;
	InitInDataList("IN1");
	if (AddDataset("IN1") == QZ_FAIL)
		return (QZ_FAIL);
	InitInDataList("IN1,IN2");
	if (AddDataset("OUT1") == QZ_FAIL)
		return (QZ_FAIL);

	InitOutDataList("OUT1");

	AddColumn("IN1", "id", QZ_COLTYPE_INT, 10, QZ_COLPROP_NORMAL_COL);
	AddColumn("IN1", "name", QZ_COLTYPE_STRING, 80, QZ_COLPROP_NORMAL_COL);
	var = "web \"x\" \\ */";
	AddConstColumn("IN1", "src", &var);
	AddColumn("OUT1", "total", QZ_COLTYPE_DECIMAL, 18, QZ_COLPROP_NORMAL_COL);


	return (QZ_SUCCESS);
}
#line 0
//____ORG_SOURCE_BEGIN____
int SvcOrder::Execute()
{
	m_count = 1;
	m_sql = "SELECT 1";
	return QZ_SUCCESS;
}

const std::string & SvcOrder::Names(int key) const
{
	return m_names.at(key);
}

//____ORG_SOURCE_END____
