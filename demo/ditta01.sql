-- The demo company's data, run by tools/creadb --dati when demo/run-demo.sh creates the
-- company database: the codes that the sample order files of demo/carica name. Plain
-- statements that run on SQLite and on PostgreSQL.

INSERT INTO ditta (Ditta, RagSoc) VALUES ('DITTA01', 'Azienda Demo S.r.l.');

INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES ('Euro', 'Euro', 2, 4, '/', 'S');
INSERT INTO Monete (Moneta, Descrizione, NumDec, NumDecGest, Operatore, Cee) VALUES ('USD', 'Dollaro USA', 2, 4, '/', 'N');

INSERT INTO Tabiva (Iva, Descrizione, DescrizioneBreve, Aliquota) VALUES ('22', 'Aliquota ordinaria 22%', 'IVA 22%', 22);
INSERT INTO Tabiva (Iva, Descrizione, DescrizioneBreve, Aliquota) VALUES ('10', 'Aliquota ridotta 10%', 'IVA 10%', 10);
INSERT INTO Tabiva (Iva, Descrizione, DescrizioneBreve, Aliquota) VALUES ('4', 'Aliquota minima 4%', 'IVA 4%', 4);

INSERT INTO Magazzini (Magazzino, Descrizione) VALUES ('M1', 'Magazzino sede');
INSERT INTO Magazzini (Magazzino, Descrizione) VALUES ('M2', 'Deposito esterno');

INSERT INTO ArtUnitaMisura (ArtUM, Descrizione) VALUES ('PZ', 'Pezzi');
INSERT INTO ArtUnitaMisura (ArtUM, Descrizione) VALUES ('PA', 'Paia');
INSERT INTO ArtUnitaMisura (ArtUM, Descrizione) VALUES ('CF', 'Confezioni');

-- Stock causals: the unload of goods sold, the load of goods received from suppliers.
INSERT INTO MagCausali (MagCausale, Descrizione, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, ValorizzScarico, AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('VEN', 'Scarico per vendita', 'S', '-', 'N', '0', 'M', 'C', 'N', 'N', 'N', 'N', 'V');
INSERT INTO MagCausali (MagCausale, Descrizione, CarScar, Segno, TipoMov, QualeProgrQta, Prov, Dest, ValorizzScarico, AggMedioPon, AggCostoUlt, AggMedioCar, AcqVen) VALUES ('CA', 'Carico da fornitore', 'C', '+', 'N', '0', 'F', 'M', 'N', 'S', 'S', 'S', 'A');

-- Document types: the orders (prices as list prices) and the quotes are fulfilled into delivery
-- notes; the goods received against purchase orders are loaded with the supplier's note.
INSERT INTO FattDocumenti (FattDocumento, Descrizione, Tipo, Segno) VALUES ('BV', 'Documento di trasporto', 'B', '+');
INSERT INTO FattDocumenti (FattDocumento, Descrizione, Tipo, PrezzoDDT, FattDocEvasione, MagCausale) VALUES ('OV', 'Ordine di vendita', 'O', 'L', 'BV', 'VEN');
INSERT INTO FattDocumenti (FattDocumento, Descrizione, Tipo, FattDocEvasione) VALUES ('PV', 'Preventivo', 'P', 'BV');
INSERT INTO FattDocumenti (FattDocumento, Descrizione, Tipo, MagCausale, Segno) VALUES ('BF', 'Bolla fornitore', 'B', 'CA', '+');

INSERT INTO Listini (Listino, Descrizione, Ivato, Moneta) VALUES ('L1', 'Listino al dettaglio', 'N', 'Euro');
INSERT INTO Listini (Listino, Descrizione, Ivato, Moneta) VALUES ('L2', 'Listino ingrosso', 'N', 'Euro');

INSERT INTO PagTipi (PagTipo, Descrizione, TipoEffetto, AddBolli) VALUES ('RD', 'Rimessa diretta', '0', 'N');
INSERT INTO Pagamenti (Pagamento, Descrizione, PagTipo, NumScad) VALUES ('RD', 'Rimessa diretta', 'RD', 1);
INSERT INTO Pagamenti (Pagamento, Descrizione, PagTipo, NumScad) VALUES ('RB30', 'Ricevuta bancaria 30 gg', 'RD', 1);

-- Charges of the orders.
INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Importo, Iva, Moneta, SoggRitAcc) VALUES ('TR', 'Spese di trasporto', 'I', 10, '22', 'Euro', 'N');
INSERT INTO Spese (Spesa, Descrizione, TipoAddebito, Importo, Iva, Moneta, SoggRitAcc) VALUES ('IM', 'Imballo', 'I', 5, '22', 'Euro', 'N');

-- Chart of accounts: the sales account of goods and four customers; each customer has the
-- code another system knows it by (CodTrascodifica).
INSERT INTO PianoConti (Gruppo, Mastro, Conto, Tipo, Descrizione) VALUES ('04', '01', '0001', 'M', 'Merci c/vendite');
INSERT INTO PianoConti (Gruppo, Mastro, Conto, Tipo, Descrizione, CodTrascodifica, RagOrd, Iva, Pagamento, Listino) VALUES ('01', '02', '0001', 'C', 'Boutique Rossi', 'NEG001', 'Boutique Rossi - Via Roma 1, Milano', '22', 'RD', 'L1');
INSERT INTO PianoConti (Gruppo, Mastro, Conto, Tipo, Descrizione, CodTrascodifica, RagOrd, Iva, Pagamento, Listino) VALUES ('01', '02', '0002', 'C', 'Moda Bianchi S.n.c.', 'NEG002', 'Moda Bianchi - Corso Italia 12, Torino', '22', 'RB30', 'L2');
INSERT INTO PianoConti (Gruppo, Mastro, Conto, Tipo, Descrizione, CodTrascodifica, RagOrd, Iva, Pagamento, Listino) VALUES ('01', '02', '0003', 'C', 'Sport Verdi S.r.l.', 'NEG003', 'Sport Verdi - Piazza Duomo 3, Firenze', '22', 'RB30', 'L2');
INSERT INTO PianoConti (Gruppo, Mastro, Conto, Tipo, Descrizione, CodTrascodifica, RagOrd, Iva, Pagamento, Listino) VALUES ('01', '02', '0004', 'C', 'Negozio on-line', 'WEB', 'Vendite on-line', '22', 'RD', 'L1');

-- Size levels: sizes, colours and shoe sizes.
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('TG', 'S', 'Small', 1);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('TG', 'M', 'Medium', 2);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('TG', 'L', 'Large', 3);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('TG', 'XL', 'Extra large', 4);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('COL', 'BIA', 'Bianco', 1);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('COL', 'NER', 'Nero', 2);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('COL', 'BLU', 'Blu', 3);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('NUM', '40', 'Numero 40', 1);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('NUM', '41', 'Numero 41', 2);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('NUM', '42', 'Numero 42', 3);
INSERT INTO LivComp (LivGruppo, Livello, Descrizione, Ordine) VALUES ('NUM', '43', 'Numero 43', 4);

-- Articles: T-shirts by size and colour, shoes by size, and articles without levels.
INSERT INTO Articoli (Articolo, Descrizione, ArtUM, ArtUMVen, ArtMag, LivGruppo1, LivGruppo2, IvaVendite, GruppoMerVen, MastroMerVen, ContoMerVen) VALUES ('MAGLIA', 'Maglietta cotone', 'PZ', 'PZ', 'S', 'TG', 'COL', '22', '04', '01', '0001');
INSERT INTO Articoli (Articolo, Descrizione, ArtUM, ArtUMVen, ArtMag, LivGruppo1, LivGruppo2, IvaVendite, GruppoMerVen, MastroMerVen, ContoMerVen) VALUES ('FELPA', 'Felpa con cappuccio', 'PZ', 'PZ', 'S', 'TG', 'COL', '22', '04', '01', '0001');
INSERT INTO Articoli (Articolo, Descrizione, ArtUM, ArtUMVen, ArtMag, LivGruppo1, LivGruppo2, IvaVendite, GruppoMerVen, MastroMerVen, ContoMerVen) VALUES ('SCARPA', 'Scarpa da corsa', 'PA', 'PA', 'S', 'NUM', '', '22', '04', '01', '0001');
INSERT INTO Articoli (Articolo, Descrizione, ArtUM, ArtUMVen, ArtMag, LivGruppo1, LivGruppo2, IvaVendite, GruppoMerVen, MastroMerVen, ContoMerVen) VALUES ('CINTURA', 'Cintura in pelle', 'PZ', 'PZ', 'S', '', '', '22', '04', '01', '0001');
INSERT INTO Articoli (Articolo, Descrizione, ArtUM, ArtUMVen, ArtMag, LivGruppo1, LivGruppo2, IvaVendite, GruppoMerVen, MastroMerVen, ContoMerVen) VALUES ('CALZE3', 'Calze sportive, confezione da 3', 'CF', 'CF', 'S', '', '', '22', '04', '01', '0001');

-- List prices from the first day of 2024.
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('MAGLIA', '~ç~', '~ç~', 'L1', '2024-01-01', 15);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('MAGLIA', '~ç~', '~ç~', 'L2', '2024-01-01', 9.5);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('FELPA', '~ç~', '~ç~', 'L1', '2024-01-01', 39);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('FELPA', '~ç~', '~ç~', 'L2', '2024-01-01', 24);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('SCARPA', '~ç~', '~ç~', 'L1', '2024-01-01', 89);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('SCARPA', '~ç~', '~ç~', 'L2', '2024-01-01', 55);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('CINTURA', '~ç~', '~ç~', 'L1', '2024-01-01', 25);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('CINTURA', '~ç~', '~ç~', 'L2', '2024-01-01', 14);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('CALZE3', '~ç~', '~ç~', 'L1', '2024-01-01', 9.9);
INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) VALUES ('CALZE3', '~ç~', '~ç~', 'L2', '2024-01-01', 5.5);

-- Codes of the shops' till system and of the web shop, translated into the company's own.
INSERT INTO TabTrascod (Tabella, CodExt, CodInt1) VALUES ('Articoli', 'TSHIRT', 'MAGLIA');
INSERT INTO TabTrascod (Tabella, CodExt, CodInt1) VALUES ('Articoli', 'HOODIE', 'FELPA');
INSERT INTO TabTrascod (Tabella, CodExt, CodInt1) VALUES ('Articoli', 'RUNSHOE', 'SCARPA');
INSERT INTO TabTrascod (Tabella, CodExt, CodInt1) VALUES ('Tabiva', 'V22', '22');
INSERT INTO TabTrascod (Tabella, CodExt, CodInt1) VALUES ('Magazzini', 'SEDE', 'M1');
INSERT INTO TabTrascod (Tabella, CodExt, CodInt1) VALUES ('Spese', 'SHIP', 'TR');
INSERT INTO TabTrascod (Tabella, CodExt, CodInt1, CodInt2, CodInt3) VALUES ('PianoConti', 'SHOP-WEB', '01', '02', '0004');

-- A supplier, with a purchase order of two lines still to be received.
INSERT INTO PianoConti (Gruppo, Mastro, Conto, Tipo, Descrizione, RagOrd, Iva, Pagamento) VALUES ('02', '01', '0001', 'F', 'Pelletteria Neri S.p.A.', 'Pelletteria Neri - Via Dante 8, Bologna', '22', 'RB30');
INSERT INTO OrdAcqTes (Anno, NumRif, DataRif, FattDocumento, Moneta, Cambio, GruppoFor, MastroFor, ContoFor, MagazzDest, Interno, PrezziIvati, OrdAperto, Iva, Pagamento) VALUES (2024, 1, '2024-03-01', 'BF', 'Euro', 1, '02', '01', '0001', 'M1', 'N', 'N', 'N', '22', 'RB30');
INSERT INTO OrdAcqDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Descrizione, UM, Iva, Qta, QtaEvasa, FatCon, ValUnitario, ValTotale, ValEuro, ValLire, FlagStato) VALUES (2024, 1, 1, 1, 'A', 'CINTURA', 'Cintura in pelle', 'PZ', '22', 20, 0, 1, 8, 160, 160, 309803.2, '0');
INSERT INTO OrdAcqDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Descrizione, UM, Iva, Qta, QtaEvasa, FatCon, ValUnitario, ValTotale, ValEuro, ValLire, FlagStato) VALUES (2024, 1, 2, 2, 'A', 'CALZE3', 'Calze sportive, confezione da 3', 'CF', '22', 50, 0, 1, 2.5, 125, 125, 242033.75, '0');

-- A quote of two lines for the first customer, to be fulfilled into a delivery note.
INSERT INTO PreVenTest (Anno, NumRif, DataRif, FattDocumento, Moneta, Cambio, Pagamento, GruppoCli, MastroCli, ContoCli, Interno, RagOrd, Iva, RagSoc, Listino, MagazzProv, PrezziIvati) VALUES (2024, 1, '2024-03-08', 'PV', 'Euro', 1, 'RD', '01', '02', '0001', 'N', 'N', '22', 'Boutique Rossi', 'L1', 'M1', 'N');
INSERT INTO PreVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Descrizione, UM, Iva, Qta, QtaEvasa, FatCon, ValUnitario, ValTotale, ValEuro, ValLire, Omaggio, GruppoVen, MastroVen, ContoVen) VALUES (2024, 1, 1, 1, 'A', 'CINTURA', 'Cintura in pelle', 'PZ', '22', 4, 0, 1, 25, 100, 100, 193627, 'N', '04', '01', '0001');
INSERT INTO PreVenDett (Anno, NumRif, RigLiv, RigDet, TipoRiga, Articolo, Descrizione, UM, Iva, Qta, QtaEvasa, FatCon, ValUnitario, ValTotale, ValEuro, ValLire, Omaggio, GruppoVen, MastroVen, ContoVen) VALUES (2024, 1, 2, 2, 'A', 'CALZE3', 'Calze sportive, confezione da 3', 'CF', '22', 10, 0, 1, 9.9, 99, 99, 191690.73, 'N', '04', '01', '0001');
