#!/usr/bin/env python3
"""The analytic trip-closing statement drawn with ReportLab's canvas, the
baseline of report_bench: the same rows (a CSV the benchmark writes from the
open statement), A4 landscape, the page header, per trip a group header (trip
block and column headings) and a footer with the trip's sums, one line per
invoice with the analytic columns, the report's sums at the end and a page
footer with "Página N de M" (the count as a form filled in at the end, so one
pass), the vertical rules between the columns and the receipt-stub check box
as the layout draws them. Fonts are ReportLab's built-in Helvetica and
Courier (not embedded).

    reportlab_statement.py ROWS.csv OUT.pdf

Prints one line: load s, draw s, rows, pages, resident KiB before drawing,
peak KiB before drawing, peak KiB, PDF bytes, draw CPU s.
"""
import csv
import os
import resource
import sys
import time

from reportlab.lib.pagesizes import A4, landscape
from reportlab.lib.units import mm
from reportlab.pdfgen import canvas

MONEY = ["VALOR_TOTAL", "VALOR_NF_DEVOLUCAO", "TOTAL_ROMANEIO", "VALOR_ACERTO_DINHEIRO", "VALOR_ACERTO_CHEQUE",
         "VALOR_ACERTO_BOLETO", "VALOR_ACERTO_CARTEIRA", "SOBRA_CHEQUE", "SOBRA_DINHEIRO", "DIFERENCA"]
# heading, field, width in mm (0: the rest), alignment
COLUMNS = [("Tipo", "TIPO", 7.5, "c"), ("Nota Fiscal", "NOTA_SAIDA", 13, "r"), ("Cliente", "CODIGO_CLIENTE", 13, "r"),
           ("Razão Social", "RAZAO_SOCIAL", 0, "l"), ("Esp.Cobrança", "DESCRICAO_ESPECIE", 21.5, "l"),
           ("Reimp", "", 10, "c")] + \
          [(h, f, 17.5, "r") for h, f in zip(["Valor Nota", "Valor", "Tot. Romaneio", "Dinheiro", "Cheque", "Boleto",
                                                "Carteira", "Cheque", "Dinheiro", "Diferença"], MONEY)] + \
          [("Canhoto", "POSSUI_CANHOTO", 13, "c")]

PAGE_W, PAGE_H = landscape(A4)
MARGIN = 6.35 * mm
WIDTH = PAGE_W - 2 * MARGIN
HEADER, GROUP_HEADER, DETAIL, TOTALS, FOOTER = 30.5 * mm, 21.5 * mm, 4.0 * mm, 5.2 * mm, 6 * mm
BODY_BOTTOM = PAGE_H - MARGIN - FOOTER


def resident_kib():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def money(value):
    text = f"{value:,.2f}"
    return text.replace(",", "_").replace(".", ",").replace("_", ".")


def layout_columns():
    fixed = sum(c[2] for c in COLUMNS)
    left, placed = 0.0, []
    for heading, field, width, align in COLUMNS:
        width = width or (WIDTH / mm - fixed)
        placed.append((heading, field, left * mm, width * mm, align))
        left += width
    return placed


class Statement:
    def __init__(self, out, rows):
        self.c = canvas.Canvas(out, pagesize=(PAGE_W, PAGE_H))
        self.c.setTitle("Demonstrativo Fechamento de Viagem (Analítico)")
        self.rows = rows
        self.columns = layout_columns()
        self.page = 0
        self.y = 0
        self.first = rows[0] if rows else {}

    def text(self, x, y, value, align="l"):
        if align == "r":
            self.c.drawRightString(MARGIN + x, PAGE_H - y, value)
        elif align == "c":
            self.c.drawCentredString(MARGIN + x, PAGE_H - y, value)
        else:
            self.c.drawString(MARGIN + x, PAGE_H - y, value)

    def rule(self, y):
        self.c.line(MARGIN, PAGE_H - y, MARGIN + WIDTH, PAGE_H - y)

    def start_page(self):
        self.page += 1
        c = self.c
        top = MARGIN
        c.setFont("Helvetica-Bold", 14)
        self.text(WIDTH, top + 6 * mm, "Demonstrativo Fechamento de Viagem (Analítico)", "r")
        self.rule(top + 17.4 * mm)
        c.setFont("Helvetica-Oblique", 8)
        for line, (caption, field) in enumerate([("Empresa:", "P_EMPRESA"), ("Emissão:", "P_PERIODO"),
                                                 ("Romaneio:", "P_ROMANEIO")]):
            y = top + (21.5 + line * 3.6) * mm
            c.setFont("Helvetica-Oblique", 8)
            self.text(22 * mm, y, caption, "r")
            c.setFont("Helvetica", 8)
            self.text(23.5 * mm, y, self.first.get(field, ""))
        self.y = top + HEADER

    def finish_page(self):
        c = self.c
        y = BODY_BOTTOM
        self.rule(y + 0.4 * mm)
        c.setFont("Helvetica", 8)
        base = y + 4.3 * mm
        self.text(0, base, "QUELBRA - Software ")
        self.text(109 * mm, base, "Usuário:", "r")
        self.text(110 * mm, base, self.first.get("USUARIO", ""))
        self.text(190 * mm, base, "Emissão:", "r")
        self.text(191 * mm, base, self.printed)
        self.text(WIDTH - 8 * mm, base, "Página %d de" % self.page, "r")
        c.saveState()
        c.translate(MARGIN + WIDTH - 7 * mm, PAGE_H - base)
        c.doForm("pageCount")
        c.restoreState()
        c.showPage()

    def room(self, height):
        if self.y + height > BODY_BOTTOM:
            self.finish_page()
            self.start_page()

    def group_header(self, row):
        self.room(GROUP_HEADER)
        c, top = self.c, self.y
        self.rule(top + 0.3 * mm)
        block = [("Romaneio:", "SEQUENCIAL_ROMANEIO", 0, 24, 0), ("Data:", "DATA", 56, 14, 0),
                 ("Data Saída:", "DATA_SAIDA", 94, 22, 0), ("Transportadora:", "TRANSPORTADORA", 0, 24, 1),
                 ("Placa:", "PLACA_VEICULO", 128, 14, 1), ("Motorista:", "MOTORISTA", 0, 24, 2),
                 ("Data Retorno:", "DATA_RETORNO", 128, 22, 2)]
        for caption, field, left, width, line in block:
            y = top + (1.2 + line * 3.6 + 2.9) * mm
            c.setFont("Helvetica-Bold", 8)
            self.text((left + width) * mm, y, caption, "r")
            c.setFont("Helvetica", 8)
            self.text((left + width + 1.5) * mm, y, row[field])
        self.rule(top + 12.4 * mm)
        c.setFont("Courier", 8)
        for heading, _, left, width, align in self.columns:
            x = left + width / 2 if align == "c" else left + width - 0.5 * mm if align == "r" else left + 0.5 * mm
            self.text(x, top + 19.8 * mm, heading, align)
        self.text(self.columns[7][2] + 17.5 * mm, top + 15.8 * mm, "Devolução", "c")
        self.text(self.columns[9][2] + 35 * mm, top + 15.8 * mm, "Acerto Financeiro", "c")
        self.text(self.columns[13][2] + 17.5 * mm, top + 15.8 * mm, "Sobra", "c")
        self.rule(top + 21.0 * mm)
        self.column_rules(top + 12.4 * mm, 9.1 * mm)
        self.y += GROUP_HEADER

    def column_rules(self, top, height):
        """The vertical rules between the columns, as the layout draws them."""
        xs = [MARGIN + left for _, _, left, _, _ in self.columns] + [MARGIN + WIDTH]
        self.c.lines([(x, PAGE_H - top, x, PAGE_H - top - height) for x in xs])

    def check_box(self, x, top, checked):
        """The receipt-stub check box: a 3 mm square with a tick when checked."""
        c, side = self.c, 3 * mm
        left, bottom = MARGIN + x - side / 2, PAGE_H - top - 0.5 * mm - side
        c.rect(left, bottom, side, side)
        if checked:
            c.lines([(left + 0.2 * side, bottom + 0.45 * side, left + 0.42 * side, bottom + 0.22 * side),
                     (left + 0.42 * side, bottom + 0.22 * side, left + 0.82 * side, bottom + 0.75 * side)])

    def detail(self, row):
        self.room(DETAIL)
        c, base = self.c, self.y + 3.2 * mm
        c.setFont("Courier", 8)
        self.column_rules(self.y, DETAIL)
        for heading, field, left, width, align in self.columns:
            if field == "POSSUI_CANHOTO":
                self.check_box(left + width / 2, self.y, row[field] == "1")
                continue
            if not field:
                continue
            value = row[field]
            if field in MONEY:
                value = money(float(value or 0))
            x = left + width / 2 if align == "c" else left + width - 0.5 * mm if align == "r" else left + 0.5 * mm
            self.text(x, base, value, align)
        self.y += DETAIL

    def totals(self, sums, caption):
        self.room(TOTALS)
        c, top = self.c, self.y
        self.rule(top)
        self.rule(top + 4.7 * mm)
        c.setFont("Courier-Bold", 8)
        if caption:
            self.text(0.5 * mm, top + 3.6 * mm, caption)
        for (heading, field, left, width, align) in self.columns:
            if field in MONEY:
                self.text(left + width - 0.5 * mm, top + 3.6 * mm, money(sums[field]), "r")
        self.y += TOTALS

    def draw(self, printed):
        self.printed = printed
        self.start_page()
        report_sums = dict.fromkeys(MONEY, 0.0)
        trip_sums, trip = None, object()
        for row in self.rows:
            if row["SEQUENCIAL_ROMANEIO"] != trip:
                if trip_sums is not None:
                    self.totals(trip_sums, "")
                trip, trip_sums = row["SEQUENCIAL_ROMANEIO"], dict.fromkeys(MONEY, 0.0)
                self.group_header(row)
            for field in MONEY:
                value = float(row[field] or 0)
                trip_sums[field] += value
                report_sums[field] += value
            self.detail(row)
        if trip_sums is not None:
            self.totals(trip_sums, "")
        self.totals(report_sums, "TOTAL")
        self.finish_page()
        self.c.beginForm("pageCount")
        self.c.setFont("Helvetica", 8)
        self.c.drawString(0, 0, str(self.page))
        self.c.endForm()
        self.c.save()
        return self.page


def main():
    rows_file, out = sys.argv[1], sys.argv[2]
    start = time.perf_counter()
    with open(rows_file, newline="", encoding="utf-8") as source:
        rows = list(csv.DictReader(source))
    load = time.perf_counter() - start
    resident, peak_before = resident_kib(), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start, cpu_start = time.perf_counter(), time.process_time()
    pages = Statement(out, rows).draw(time.strftime("%d/%m/%Y %H:%M:%S"))
    draw, cpu = time.perf_counter() - start, time.process_time() - cpu_start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"{load:.6f} {draw:.6f} {len(rows)} {pages} {resident} {peak_before} {peak} {os.path.getsize(out)} {cpu:.6f}")


if __name__ == "__main__":
    main()
