"""Prints what an .xlsx file holds as JSON, for the export tests: every cell with its
value, type, number format, font, alignment and fill; merged ranges; column widths;
the frozen panes. Usage: xlsx_dump.py FILE"""
import json
import sys

import openpyxl


def colour(c):
    return c.rgb if c is not None and isinstance(c.rgb, str) else None


def main(path):
    ws = openpyxl.load_workbook(path).worksheets[0]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and c.fill.fill_type is None:
                continue
            cells[c.coordinate] = {
                "value": c.value,
                "type": c.data_type,
                "format": c.number_format,
                "bold": bool(c.font.b),
                "italic": bool(c.font.i),
                "size": c.font.sz,
                "horizontal": c.alignment.horizontal,
                "vertical": c.alignment.vertical,
                "wrap": bool(c.alignment.wrap_text),
                "fill": colour(c.fill.fgColor) if c.fill.fill_type == "solid" else None,
            }
    columns = {k: {"width": d.width, "hidden": bool(d.hidden)} for k, d in ws.column_dimensions.items()}
    print(json.dumps({
        "cells": cells,
        "merges": sorted(str(r) for r in ws.merged_cells.ranges),
        "columns": columns,
        "freeze": ws.freeze_panes,
    }))


main(sys.argv[1])
