// The demo distributor (see demo_data.h). Master data first (companies with
// their logos, charging kinds, categories, carriers, drivers, customers), then
// trip by trip: the trip, its orders and invoices, the driver's settlement of
// each invoice, titles with payments and bank slips, returns and their
// re-invoicing, and the trip's advances, bank deposits and reimbursements.
#include "demo_data.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <optional>
#include <vector>

#include "../data/datetime.h"
#include "erp_database.h"

namespace alvor::oradb {

using alvor::data::DateTime;
using alvor::data::Variant;

namespace {

// splitmix64: small, fast and the same on every platform, unlike the
// standard library's distributions.
class DemoRandom {
public:
    // The same seed always yields the same sequence, so the same options produce the same demo
    // database.
    explicit DemoRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Both ends are included, and high must not be below low. between(1, 3) yields 1, 2 or 3.
    int between(int low, int high) { return low + int(next() % std::uint64_t(high - low + 1)); }
    // chance(5) is true for rolls 1 to 5 out of 100.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // Index into cumulative weights.
    int weighted(std::initializer_list<int> weights) {
        int total = 0;
        for (int w : weights) total += w;
        // With {50, 35, 15}: rolls 1–50 give 0, 51–85 give 1, and 86–100 give 2.
        int roll = between(1, total), index = 0;
        for (int w : weights) {
            if (roll <= w) return index;
            roll -= w;
            ++index;
        }
        // With positive weights the loop always returns, since the roll never exceeds the total.
        // This return is only a fallback to the last index.
        return index - 1;
    }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) {
        // The array size is deduced from the argument, so every element is equally likely.
        return items[between(0, int(N) - 1)];
    }

private:
    std::uint64_t state_;
};

// Amounts are kept in integer cents and written as units, so 12345 becomes 123.45.
Variant money(qint64 cents) { return Variant(double(cents) / 100.0); }
Variant number(qint64 value) { return Variant(std::int64_t(value)); }
Variant text(const QString& value) { return Variant(value); }
// The serial counts days, with the time of day as a fraction.
Variant day(double serial) { return Variant(DateTime(serial)); }
const Variant null = Variant::null();

const char* const kFirstNames[] = {"José",     "João",    "Antônio",   "Francisco", "Carlos",  "Paulo",
                                   "Pedro",    "Lucas",   "Luiz",      "Marcos",    "Luís",    "Gabriel",
                                   "Rafael",   "Daniel",  "Marcelo",   "Bruno",     "Eduardo", "Felipe",
                                   "Raimundo", "Rodrigo", "Sebastião", "Valdir",    "Adão"};
const char* const kSurnames[] = {"da Silva", "dos Santos", "Oliveira",   "Souza",     "Rodrigues", "Ferreira",
                                 "Alves",    "Pereira",    "Lima",       "Gomes",     "Ribeiro",   "Carvalho",
                                 "Almeida",  "Lopes",      "Soares",     "Fernandes", "Vieira",    "Barbosa",
                                 "Rocha",    "Dias",       "Nascimento", "Moreira"};
const char* const kShopKinds[] = {"Açougue",     "Mercado",   "Supermercado", "Casa de Carnes",        "Churrascaria",
                                  "Restaurante", "Mercearia", "Empório",      "Padaria e Confeitaria", "Hotel"};
const char* const kShopNames[] = {
    "São Jorge",  "Boa Vista",  "Bom Preço", "Santa Luzia", "Dois Irmãos", "Central",   "Nossa Senhora Aparecida",
    "do Povo",    "Primavera",  "Progresso", "Estrela",     "Bela Vista",  "Triângulo", "Ipê",
    "Serra Azul", "Vale Verde", "Pampa",     "Gaúcho"};
const char* const kCities[] = {"Campo Grande", "Dourados",       "Três Lagoas", "Corumbá",     "Ponta Porã",
                               "Naviraí",      "Nova Andradina", "Aquidauana",  "Sidrolândia", "Maracaju"};
const char* const kRoutes[] = {"Rota Norte",  "Rota Sul",       "Rota Leste",    "Rota Oeste",
                               "Rota Centro", "Rota Fronteira", "Rota Pantanal", "Rota Capital"};
const char* const kReturnReasons[] = {"Cliente fechado",       "Avaria no transporte", "Produto fora da temperatura",
                                      "Pedido em duplicidade", "Recusa do cliente",    "Divergência de peso"};
const char* const kClerks[] = {"MARCIA.SOUZA", "ROBERTO.LIMA", "ANA.PEREIRA", "JOAO.FARIAS"};

struct Product {
    const char* name;
    // The price of one kilogram, in cents.
    int centsPerKg;
};
const Product kProducts[] = {
    {"Picanha bovina resfriada", 6990},
    {"Alcatra bovina", 4290},
    {"Contra-filé bovino", 4590},
    {"Coxão mole bovino", 3890},
    {"Fraldinha bovina", 3690},
    {"Costela bovina em tiras", 2490},
    {"Carne moída de patinho", 3290},
    {"Linguiça toscana", 1890},
    {"Frango inteiro congelado", 1090},
    {"Coxa e sobrecoxa de frango", 1290},
    {"Filé de peito de frango", 1990},
    {"Lombo suíno", 2290},
    {"Pernil suíno", 1790},
    {"Bacon em manta", 2890},
    {"Cupim bovino", 3190},
};

// Charging kinds: ID, description, type. DP charges nothing on the trip.
struct ChargingKind {
    int id;
    const char* description;
    const char* type;
};
// IDs equal position + 1, and writeOrder picks a kind by its position.
const ChargingKind kChargingKinds[] = {{1, "Boleto Bancário", "CO"},
                                       {2, "Carteira", "CA"},
                                       {3, "Cheque", "CH"},
                                       {4, "Dinheiro", "AV"},
                                       {5, "Depósito em Conta", "DP"}};

// A simple bitmap logo: a coloured band, a disc and a stripe, saved as BMP
// (the ERP keeps bitmap images in ALVOR_FIS.EMPRESA.LOGOTIPO).
QByteArray makeLogo(QColor band, QColor disc) {
    QImage image(160, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRect(0, 44, 160, 20);
    painter.setBrush(disc);
    painter.drawEllipse(8, 6, 36, 36);
    painter.setBrush(band.darker(130));
    painter.drawRect(54, 14, 96, 8);
    painter.drawRect(54, 28, 64, 6);
    painter.end();
    QByteArray bytes;
    // The BMP bytes are written to memory and end up in the LOGOTIPO blob.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class DemoGenerator {
public:
    // options is held by reference and must outlive the generator. The period counts both end
    // days.
    DemoGenerator(ErpDatabaseWriter& db, const DemoOptions& options) :
        db_(db),
        options_(options),
        random_(options.seed),
        firstDay_(DateTime::fromDate(kDemoFirstDay).days),
        periodDays_(int(kDemoFirstDay.daysTo(kDemoLastDay)) + 1) {}

    DemoCounts run() {
        // Master data comes first because every trip draws driver and customer codes from the
        // counts it sets.
        masterData();
        for (int trip = 0; trip < options_.trips; ++trip) {
            generateTrip(trip);
            if (options_.progress) options_.progress(trip + 1);
        }
        return counts_;
    }

private:
    // ---- writing ------------------------------------------------------------
    qint64 put(const char* table, const QStringList& columns, const std::vector<Variant>& values) {
        // Rows are counted per table name for the returned DemoCounts.
        ++counts_[table];
        // The value insert returns is what settlement() uses to link cash detail rows.
        return db_.inserter(table, columns).insert(values);
    }

    // ---- master data --------------------------------------------------------
    void masterData() {
        const QStringList companyColumns{"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CNPJ", "LOGOTIPO"};
        put("ALVOR_FIS.EMPRESA", companyColumns,
            {1, "Frigorífico Alvorada Ltda", "Alvorada Carnes", "12.345.678/0001-90",
             Variant::fromBlob(makeLogo(QColor(160, 20, 30), QColor(240, 180, 40)))});
        put("ALVOR_FIS.EMPRESA", companyColumns,
            {2, "Alvorada Distribuidora de Alimentos S.A.", "Alvorada Distribuição", "23.456.789/0001-01",
             Variant::fromBlob(makeLogo(QColor(20, 60, 140), QColor(90, 170, 220)))});
        put("ALVOR_FIS.EMPRESA", companyColumns,
            {3, "Frangos e Pães Comércio de Alimentos Ltda", "Frangos e Pães", "34.567.890/0001-12", null});
        for (int company = 1; company <= 3; ++company) db_.grantCompany(options_.user, company);
        db_.grantCompany("VENDEDOR", 2);  // a user who sees one company only

        for (const ChargingKind& kind : kChargingKinds)
            put("ALVOR_FIN.ESPECIE_COBRANCA", {"ID_ESPECIE_COBRANCA", "DESCRICAO", "TIPO"},
                {kind.id, kind.description, kind.type});
        const char* categories[] = {"Venda", "Venda food service", "Bonificação"};
        // Categories get IDs 1 to 3, which writeOrder's 1 + weighted({80, 15, 5}) picks from.
        for (int i = 0; i < 3; ++i)
            put("ALVOR_VEN.CATEGORIA_PEDIDO", {"SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO"}, {i + 1, categories[i]});
        const char* carriers[] = {
            "Transportes Rodoalvo Ltda",  "Expresso Frio Sul Ltda", "TransCarnes Logística Ltda",
            "Rápido Serrano Transportes", "Frota Própria",          "Translog Refrigerados Eireli"};
        for (int i = 0; i < 6; ++i)
            put("ALVOR_VEN.TRANSPORTADORA", {"SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL"}, {i + 1, carriers[i]});

        // For example, 1500 trips give 10 + 10 = 20 drivers.
        drivers_ = std::min(400, 10 + options_.trips / 150);
        for (int i = 0; i < drivers_; ++i)
            put("ALVOR_RH.FUNCIONARIO", {"CODIGO_FUNCIONARIO", "NOME"},
                {1000 + i, QString("%1 %2").arg(random_.pick(kFirstNames), random_.pick(kSurnames)).toUpper()});
        // For example, 1500 trips give 3040 customers. The cap is reached at 9980 trips.
        customers_ = std::min(20000, 40 + options_.trips * 2);
        for (int i = 0; i < customers_; ++i)
            put("ALVOR_FIN.CLIENTE", {"CODIGO_CLIENTE", "RAZAO_SOCIAL", "CIDADE"},
                {10000 + i, QString("%1 %2 Ltda").arg(random_.pick(kShopKinds), random_.pick(kShopNames)),
                 random_.pick(kCities)});
    }

    // ---- one trip -----------------------------------------------------------
    struct Trip {
        qint64 id;
        int company;
        double emitted;                  // DATA, with the time of loading
        std::optional<double> returned;  // DATA_RETORNO
        std::optional<double> closed;    // DATA_FINANCEIRO, whole day
    };

    void generateTrip(int index) {
        Trip trip;
        trip.id = index + 1;
        trip.company = 1 + random_.weighted({50, 35, 15});
        // This spreads trips evenly over the period. With 365 days and 730 trips, trip index 100
        // falls on day 50. max(1, …) keeps the division defined.
        const int dayOfPeriod = int(qint64(index) * periodDays_ / std::max(1, options_.trips));
        // Loading happens between 05:00 and 08:00, that is 300 to 480 minutes expressed as a
        // fraction of a day.
        trip.emitted = firstDay_ + dayOfPeriod + (5 * 60 + random_.between(0, 180)) / 1440.0;
        const bool lastWeek = dayOfPeriod >= periodDays_ - 7;
        // Open trips are 60% likely in the period's last week and 5% otherwise.
        const bool open = random_.chance(lastWeek ? 60 : 5);
        // Every closed trip gets a return date, and an open trip gets one half the time. The
        // return is 1–3 days after loading, between 15:00 and 19:00.
        if (!open || random_.chance(50))
            trip.returned = std::floor(trip.emitted) + random_.between(1, 3) + random_.between(15, 19) / 24.0;
        // returned is always set here because !open forced it above. The closing falls on a whole
        // day 1–4 days later.
        if (!open) trip.closed = std::floor(*trip.returned) + random_.between(1, 4);
        writeTrip(trip);

        const int invoices = random_.between(4, 40);
        for (int i = 0; i < invoices; ++i) generateInvoice(trip);
        // The extras dereference trip.closed, so they run only for closed trips.
        if (trip.closed) tripSettlementExtras(trip);
    }

    void writeTrip(const Trip& trip) {
        // The plate is three letters, a digit, a letter and two digits, for example ABC1D23.
        const QString plate =
            QString("%1%2%3%4%5")
                .arg(QChar('A' + random_.between(0, 25)))
                .arg(QChar('A' + random_.between(0, 25)))
                .arg(QChar('A' + random_.between(0, 25)))
                .arg(random_.between(0, 9))
                .arg(QString("%1%2").arg(QChar('A' + random_.between(0, 25))).arg(random_.between(10, 99)));
        // Carrier 0 stands for no carrier and is written as null.
        const int carrier = random_.chance(5) ? 0 : random_.between(1, 6);
        // Departure is 30–120 minutes after loading. Freight is 350–1800 whole units.
        put("ALVOR_VEN.ROMANEIO",
            {"SEQUENCIAL_ROMANEIO", "CODIGO_EMPRESA", "DATA", "DATA_SAIDA", "DATA_RETORNO", "DATA_FINANCEIRO",
             "PLACA_VEICULO", "CODIGO_MOTORISTA", "SEQUENCIAL_TRANSPORTADORA", "USUARIO_BAIXA",
             "USUARIO_VISTO_FECHAMENTO", "VALOR_FRETE", "OBSERVACOES"},
            {number(trip.id), trip.company, day(trip.emitted), day(trip.emitted + random_.between(30, 120) / 1440.0),
             trip.returned ? day(*trip.returned) : null, trip.closed ? day(*trip.closed) : null, plate,
             1000 + random_.between(0, drivers_ - 1), carrier ? Variant(carrier) : null,
             trip.closed ? text(random_.pick(kClerks)) : null,
             trip.closed && random_.chance(80) ? text(random_.pick(kClerks)) : null,
             money(random_.between(350, 1800) * 100),
             QString("%1 - %2 entregas").arg(random_.pick(kRoutes)).arg(random_.between(4, 40))});
    }

    // ---- one invoice of the trip -------------------------------------------
    struct Order {
        qint64 id;
        int customer;
        const ChargingKind* kind;
        qint64 cents;  // invoice total
    };

    Order writeOrder(const Trip& trip, std::optional<qint64> tripId, int customer, double date, bool toInvoice) {
        // Charging-kind weights are slip 40, account 20, cheque 15, cash 24 and deposit 1. The
        // total starts at 0 and is summed from the items.
        Order order{++lastOrder_, customer, &kChargingKinds[random_.weighted({40, 20, 15, 24, 1})], 0};
        put("ALVOR_VEN.PEDIDO",
            {"SEQUENCIAL_PEDIDO", "CODIGO_EMPRESA", "SEQUENCIAL_ROMANEIO", "CODIGO_CLIENTE", "ID_ESPECIE_COBRANCA",
             "SEQUENCIAL_CATEGORIA_PEDIDO", "DATA_PEDIDO"},
            {number(order.id), trip.company, tripId ? number(*tripId) : null, customer, order.kind->id,
             1 + random_.weighted({80, 15, 5}), day(std::floor(date) - random_.between(0, 3))});
        const int items = random_.between(1, 4);
        for (int i = 0; i < items; ++i) {
            const Product& product = random_.pick(kProducts);
            const int decigrams = random_.between(50, 1200);  // tenths of a kilogram
            // Quantity is in tenths of a kilogram, so 125 tenths of a 6990-cent product comes to
            // 125 × 6990 / 10 = 87375 cents.
            const qint64 cents = (qint64(decigrams) * product.centsPerKg + 5) / 10;
            order.cents += cents;
            put("ALVOR_VEN.ITEM_PEDIDO",
                {"SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO", "DESCRICAO_PRODUTO", "QUANTIDADE", "QUANTIDADE_FATURAR",
                 "PRECO_UNITARIO"},
                {number(++lastItem_), number(order.id), product.name, Variant(decigrams / 10.0),
                 toInvoice ? Variant(decigrams / 10.0) : Variant(0), money(product.centsPerKg)});
        }
        return order;
    }

    qint64 writeInvoice(const Trip& trip, const Order& order, std::optional<qint64> tripId, double date,
                        const char* situation, std::optional<double> cancelled, const char* origin) {
        const qint64 id = ++lastInvoice_;
        put("ALVOR_MAT.NOTA_SAIDA",
            {"SEQUENCIAL_NOTA_SAIDA", "CODIGO_EMPRESA", "NOTA_SAIDA", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_ROMANEIO",
             "DATA_EMISSAO", "VALOR_TOTAL", "SITUACAO", "ORIGEM", "DATA_CANCELAMENTO"},
            {number(id), trip.company, number(100000 + ++invoiceNumber_[trip.company]), number(order.id),
             tripId ? number(*tripId) : null, day(date), money(order.cents), situation ? text(situation) : null,
             origin ? text(origin) : null, cancelled ? day(*cancelled) : null});
        return id;
    }

    // Returns of one invoice: each incoming invoice's entry date and value.
    struct Returned {
        std::vector<std::pair<double, qint64>> entries;
        // This sums the returns entered by the closing day, or all of them when there is none.
        // Entries (10, 500) and (14, 300) with closing 12 give 500.
        qint64 before(std::optional<double> closing) const {
            qint64 cents = 0;
            for (const auto& [entered, value] : entries)
                if (!closing || entered <= *closing) cents += value;
            return cents;
        }
    };

    // What the receivable title of an invoice says at the closing.
    struct Titled {
        bool hasTitle = false;
        qint64 paidToDriver = 0;  // the customer paid the driver on delivery
        bool inCash = true;
    };

    void generateInvoice(const Trip& trip) {
        const int customer = 10000 + random_.between(0, customers_ - 1);
        // 3% of orders are written with nothing to invoice.
        const Order order = writeOrder(trip, trip.id, customer, trip.emitted, !random_.chance(3));
        const char* situations[] = {"I", "G", nullptr, "C", "R"};
        // The null situation comes from the nullptr entry and is written as null.
        const char* situation = situations[random_.weighted({70, 10, 8, 6, 6})];
        std::optional<double> cancelled;
        if (situation && (situation[0] == 'C' || situation[0] == 'R'))
            cancelled =
                trip.closed ? *trip.closed + (random_.chance(50) ? -1.0 : 2.0) + 0.4 : std::floor(trip.emitted) + 1.4;
        const char* origins[] = {"P", nullptr, "M"};
        const char* origin = origins[random_.weighted({85, 10, 5})];
        const qint64 invoice = writeInvoice(trip, order, trip.id, trip.emitted, situation, cancelled, origin);

        // Returns come first because their values abate the title.
        const Returned returned = returns(trip, order);
        const Titled titled = titles(trip, order, invoice, returned);
        // Closed trips are always settled, and half of the returned open ones. The stub then reads
        // trip.returned, which a closed trip always has.
        if (trip.closed || (trip.returned && random_.chance(50))) {
            // 4% of invoices stay unsettled. Only returns entered by the closing reduce what is
            // due.
            if (random_.chance(96)) settlement(trip, order, invoice, returned.before(trip.closed), titled);
            if (random_.chance(75))
                put("ALVOR_MAT.NOTA_SAIDA_CANHOTO",
                    {"SEQUENCIAL_NOTA_SAIDA_CANHOTO", "SEQUENCIAL_NOTA_SAIDA", "DATA_RECEBIMENTO"},
                    {number(++lastStub_), number(invoice), day(std::floor(*trip.returned))});
        }
    }

    // The driver's settlement of one invoice. Bank-slip and account invoices
    // are settled by their titles; a cheque invoice with a title (a pre-dated
    // cheque) brings its cheque; a cash invoice and a cheque invoice without
    // title count their total. The row's cash and cheque amounts carry what a
    // customer paid the driver instead of the title. Now and then a surplus
    // or a short cheque.
    void settlement(const Trip& trip, const Order& order, qint64 invoice, qint64 returnedCents, const Titled& titled) {
        // Returns larger than the order leave nothing due rather than a negative amount.
        const qint64 due = std::max<qint64>(0, order.cents - returnedCents);
        qint64 bankSlip = 0, onAccount = 0, cheque = 0, cash = 0, cashSurplus = 0, chequeSurplus = 0;
        const QString type = order.kind->type;
        if (type == "CO") bankSlip = due;
        else if (type == "CA") onAccount = due;
        else if (type == "CH" && titled.hasTitle)
            cheque = random_.chance(5) ? std::max<qint64>(0, due - random_.between(100, 5000)) : due;
        // What the customer paid the driver goes to the cash or the cheque column, as titles()
        // decided.
        if (titled.paidToDriver) (titled.inCash ? cash : cheque) += titled.paidToDriver;
        if (type == "AV" && random_.chance(6)) cashSurplus = random_.between(50, 5000);
        if (type == "CH" && random_.chance(6)) chequeSurplus = random_.between(100, 8000);
        // Rarely the invoice was settled on a later trip of the same driver.
        const qint64 settledOn = random_.chance(1) && trip.id > 1 ? trip.id - 1 : trip.id;
        const qint64 row = put("ALVOR_VEN.ROMANEIO_ACERTO_PASTA",
                               {"ID_ROMANEIO_ACERTO_PASTA", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_NOTA_SAIDA",
                                "VALOR_ACERTO_BOLETO", "VALOR_ACERTO_CARTEIRA", "VALOR_ACERTO_CHEQUE",
                                "VALOR_ACERTO_DINHEIRO", "VALOR_SOBRA_DINHEIRO", "VALOR_SOBRA_CHEQUE"},
                               {number(++lastSettlement_), number(settledOn), number(invoice), money(bankSlip),
                                money(onAccount), money(cheque), money(cash), cashSurplus ? money(cashSurplus) : null,
                                chequeSurplus ? money(chequeSurplus) : null});
        // 60% of cash invoices also get a cash detail row for the amount due, linked by the
        // settlement row's ID.
        if (type == "AV" && random_.chance(60))
            put("ALVOR_VEN.ROMANEIO_ACERTO_PASTA_DINHEIRO",
                {"ID_ROMANEIO_ACERTO_PASTA_DINHEIRO", "ID_ROMANEIO_ACERTO_PASTA", "VALOR"},
                {number(++lastCash_), number(row), money(due)});
    }

    // Receivable titles of bank-slip and account invoices (and of cheque
    // invoices paid with a pre-dated cheque), linked to the invoice and its
    // order, with bank slips and payments: mostly after the closing, now and
    // then to the driver on delivery, and an abatement for each return.
    Titled titles(const Trip& trip, const Order& order, qint64 invoice, const Returned& returned) {
        const QString type = order.kind->type;
        Titled titled;
        // Only slip and account invoices, and 30% of cheque invoices, get a title.
        if (!(type == "CO" || type == "CA" || (type == "CH" && random_.chance(30)))) return titled;
        titled.hasTitle = true;
        const double issued = std::floor(trip.emitted);
        const qint64 title =
            writeTitle(trip, order.customer, std::nullopt, issued, order.cents, issued + random_.between(14, 28));
        put("ALVOR_FIN.RELACIONAMENTO_TITULO_RECEBER",
            {"ID_RELACIONAMENTO_TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER", "SEQUENCIAL_NOTA_SAIDA",
             "SEQUENCIAL_PEDIDO"},
            {number(++lastTitleLink_), number(title), number(invoice), number(order.id)});
        qint64 open = order.cents;
        // Each return pays off what it can of the open value. For an order of 10000 with returns
        // of 7000 and 5000, the abatements are 7000 and then 3000, leaving 0.
        for (const auto& [entered, cents] : returned.entries) {
            const qint64 abated = std::min(open, cents);
            if (abated > 0) payment(title, entered, abated);
            open -= abated;
        }
        // For 3% of non-cheque titles on returned trips, the customer pays the driver the rest on
        // the issue day.
        if (type != "CH" && trip.returned && open > 0 && random_.chance(3)) {
            titled.paidToDriver = open;
            titled.inCash = random_.chance(60);
            payment(title, issued, open);
        } else if (open > 0) {
            // With weights 60/20/20: paid in full, paid in part, or left open.
            switch (random_.weighted({60, 20, 20})) {
            case 0: payment(title, issued + random_.between(12, 40), open); break;  // paid when due
            case 1: {                                                               // partly paid
                // The first part is 20–80% of what is open, and the rest is paid half the time.
                const qint64 part = open * random_.between(20, 80) / 100;
                payment(title, issued + random_.between(10, 25), part);
                if (random_.chance(50)) payment(title, issued + random_.between(26, 45), open - part);
                break;
            }
            default: break;  // still open
            }
        }
        if (type == "CO") {
            // 10% get a second slip 2–9 days later. Each slip's NOSSO_NUMERO is its ID added to a
            // fixed base.
            const int slips = random_.chance(10) ? 2 : 1;
            for (int i = 0; i < slips; ++i)
                put("ALVOR_FIN.TITULO_RECEBER_BOLETO",
                    {"ID_TITULO_RECEBER_BOLETO", "SEQUENCIAL_TITULO_RECEBER", "DATA_CRIACAO", "NOSSO_NUMERO"},
                    {number(++lastSlip_), number(title), day(issued + i * random_.between(2, 9) + 0.45 + i * 0.1),
                     QString("%1").arg(2400000000LL + lastSlip_)});
        }
        return titled;
    }

    qint64 writeTitle(const Trip& trip, std::optional<int> customer, std::optional<qint64> reimbursedTrip,
                      double issued, qint64 cents, double due) {
        // Invoice titles have a customer and no trip. Reimbursement titles have a trip and no
        // customer.
        const qint64 id = ++lastTitle_;
        put("ALVOR_FIN.TITULO_RECEBER",
            {"SEQUENCIAL_TITULO_RECEBER", "CODIGO_EMPRESA", "CODIGO_CLIENTE", "SEQUENCIAL_ROMANEIO", "DATA_EMISSAO",
             "DATA_VENCIMENTO", "VALOR"},
            {number(id), trip.company, customer ? Variant(*customer) : null,
             reimbursedTrip ? number(*reimbursedTrip) : null, day(issued), day(due), money(cents)});
        return id;
    }

    void payment(qint64 title, double date, qint64 cents) {
        put("ALVOR_FIN.BAIXA_TITULO_RECEBER",
            {"SEQUENCIAL_BAIXA_TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER", "DATA_BAIXA", "VALOR_BAIXA"},
            {number(++lastPayment_), number(title), day(date), money(cents)});
    }

    // Returns of an order: bulletins, most with their incoming invoice (some
    // entered after the trip closed), some re-invoiced on a new order.
    Returned returns(const Trip& trip, const Order& order) {
        Returned returned;
        // Only trips with a return date have returns, and then 8% of their orders.
        if (!trip.returned || !random_.chance(8)) return returned;
        const int bulletins = random_.chance(15) ? 2 : 1;
        for (int b = 0; b < bulletins; ++b) {
            const double occurred = std::floor(*trip.returned);
            std::optional<qint64> incoming;
            qint64 cents = 0;
            if (random_.chance(75)) {
                // The value is 10–100% of the order, split across the bulletins, and at least one
                // cent. For example, 10000 at 40% over two bulletins gives 2000.
                cents = std::max<qint64>(1, order.cents * random_.between(10, 100) / 100 / bulletins);
                // Entry is 0–8 days after the return, so it can fall after a closing made 1–4 days
                // after it.
                const double entered = occurred + random_.between(0, 8);
                incoming = ++lastIncoming_;
                put("ALVOR_MAT.NOTA_ENTRADA",
                    {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "NOTA_ENTRADA", "DATA_ENTRADA", "VALOR_TOTAL"},
                    {number(*incoming), trip.company, number(500000 + *incoming), day(entered), money(cents)});
                returned.entries.emplace_back(entered, cents);
            }
            const qint64 bulletin = ++lastBulletin_;
            put("ALVOR_VEN.BOLETIM_OCORRENCIA_DEV",
                {"ID_BOLETIM_OCORRENCIA_DEV", "SEQUENCIAL_PEDIDO", "SEQUENCIAL_NOTA_ENTRADA", "DATA_OCORRENCIA",
                 "MOTIVO"},
                {number(bulletin), number(order.id), incoming ? number(*incoming) : null, day(occurred),
                 random_.pick(kReturnReasons)});
            // 30% of bulletins are re-invoiced, for half the order when there is no incoming
            // invoice.
            if (random_.chance(30)) reinvoice(trip, order, bulletin, cents ? cents : order.cents / 2);
        }
        return returned;
    }

    void reinvoice(const Trip& trip, const Order& original, qint64 bulletin, qint64 cents) {
        // 70% are re-invoiced to the same customer.
        const int customer = random_.chance(70) ? original.customer : 10000 + random_.between(0, customers_ - 1);
        const double date = std::floor(*trip.returned) + random_.between(1, 5) + 0.4;
        Order order = writeOrder(trip, std::nullopt, customer, date, true);
        // The invoice total is the returned value, set after writeOrder has written the items.
        order.cents = std::max<qint64>(1, cents);
        // The re-invoice takes the next invoice number of the trip's company, with no trip.
        writeInvoice(trip, order, std::nullopt, date, "I", std::nullopt, "P");
        put("ALVOR_VEN.BOLETIM_PEDIDO_REFATURADO", {"ID_BOLETIM_OCORRENCIA_DEV", "SEQUENCIAL_PEDIDO"},
            {number(bulletin), number(order.id)});
    }

    // Per closed trip: advances (cash, pre-dated cheques) held as unidentified
    // credits, bank deposits of the driver, and a reimbursement title.
    void tripSettlementExtras(const Trip& trip) {
        if (random_.chance(20)) {
            const int advances = random_.between(1, 2);
            for (int i = 0; i < advances; ++i) {
                const qint64 credit = ++lastCredit_;
                put("ALVOR_FIN.CREDITO_INDEFINIDO", {"ID_CREDITO_INDEFINIDO", "CODIGO_EMPRESA", "DATA", "VALOR"},
                    {number(credit), trip.company, day(*trip.closed), money(random_.between(2000, 30000))});
                const bool cheque = random_.chance(50);
                put("ALVOR_VEN.ROMANEIO_ACERTO_PASTA_ADTO",
                    {"ID_ROMANEIO_ACERTO_PASTA_ADTO", "SEQUENCIAL_ROMANEIO", "ID_CREDITO_INDEFINIDO",
                     "SEQUENCIAL_CHEQUE_PRE", "TIPO"},
                    {number(++lastAdvance_), number(trip.id), number(credit),
                     cheque && random_.chance(90) ? number(700000 + lastAdvance_) : null, cheque ? "C" : "D"});
            }
        }
        if (random_.chance(15)) {
            const qint64 movement = ++lastMovement_;
            put("ALVOR_FIN.MOVIMENTO_BANCARIO",
                {"SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_EMPRESA", "DATA_MOVIMENTO", "HISTORICO", "VALOR"},
                {number(movement), trip.company, day(*trip.closed),
                 QString("Depósito do motorista, romaneio %1").arg(trip.id), money(random_.between(5000, 80000))});
            put("ALVOR_FIN.RELACIONA_MOVTO_BANCARIO",
                {"ID_RELACIONA_MOVTO_BANCARIO", "SEQUENCIAL_MOVIMENTO_BANCARIO", "SEQUENCIAL_ROMANEIO", "TIPO"},
                {number(++lastMovementLink_), number(movement), number(trip.id), random_.chance(90) ? "D" : "C"});
        }
        // 5% of closed trips get a reimbursement title of 30–400 units, due 30 days after the
        // closing.
        if (random_.chance(5))
            writeTitle(trip, std::nullopt, trip.id, *trip.closed, random_.between(3000, 40000), *trip.closed + 30);
    }

    ErpDatabaseWriter& db_;
    const DemoOptions& options_;
    DemoRandom random_;
    const double firstDay_;
    const int periodDays_;
    int drivers_ = 0, customers_ = 0;
    // The last invoice number per company.
    std::map<int, qint64> invoiceNumber_;
    // Each ID is pre-incremented before use, so every table's IDs start at 1.
    qint64 lastOrder_ = 0, lastItem_ = 0, lastInvoice_ = 0, lastStub_ = 0, lastSettlement_ = 0, lastCash_ = 0,
           lastTitle_ = 0, lastTitleLink_ = 0, lastPayment_ = 0, lastSlip_ = 0, lastIncoming_ = 0, lastBulletin_ = 0,
           lastCredit_ = 0, lastAdvance_ = 0, lastMovement_ = 0, lastMovementLink_ = 0;
    DemoCounts counts_;
};

}  // namespace

DemoCounts generateDemoData(ErpDatabaseWriter& database, const DemoOptions& options) {
    // Every row is written in one transaction, committed only after the last trip.
    database.begin();
    DemoGenerator generator(database, options);
    DemoCounts counts = generator.run();
    database.commit();
    return counts;
}

}  // namespace alvor::oradb
