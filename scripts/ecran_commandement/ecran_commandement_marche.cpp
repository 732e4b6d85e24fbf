// Onglet « marché » de l'écran du commandement : le marché international que le serveur tient entre les joueurs
// et l'État, en cinq vues (annonces, vente, dépôt du marché et ses passages avec la base arrière, marché et
// commandes d'État, livraisons), toutes lues dans la même fiche du marché ; et les actions du marché, qui
// finissent chacune par la réponse du serveur sur la ligne de message puis une relecture de l'onglet.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/donnees/texte.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_commandement/calculs_marche.h"
#include "scripts/ecran_commandement/champ_nombre.h"
#include "scripts/ecran_commandement/action_onglet.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/commandement.h"

namespace jeu {

using moteur::formater;

namespace {

// Les vues du marché dans l'ordre de leurs boutons, avec leur texte.
constexpr const char* VUES_MARCHE[] = {"annonces", "vendre", "depot", "etat", "livraisons"};
// Paired with VUES_MARCHE by position: the loop in _vue_marche runs over the keys and takes the
// label at the same index. A new view needs an entry in both arrays and its own branch in
// _vue_marche; without the branch only the view buttons and the summary lines would show.
constexpr const char* NOMS_VUES[] = {"Annonces", "Vendre", "Mon dépôt", "État et commandes", "Livraisons"};
// In hours. The position here is also the row number in the "VenteDuree" list, in both directions,
// so reordering the values reorders the list with them.
constexpr int DUREES_VENTE[] = {6, 12, 24};
// Largeur au moins d'un texte de rangée, coupé aux mots : les boutons de la rangée restent à sa droite.
constexpr float LARGEUR_RANGEE = 420.0f;
constexpr float LARGEUR_TEXTE = 600.0f;

// Position in MARCHANDISES, which is also the position in NOMS_RES and in the option lists built
// from it; -1 for a key that is not traded. Example: "petrole" gives 1 and "kervo" gives 4.
int indice_marchandise(const std::string& cle) {
  const auto& m = EcranCommandement::MARCHANDISES;
  const auto it = std::find(m.begin(), m.end(), cle);
  return it == m.end() ? -1 : static_cast<int>(it - m.begin());
}

// Le nom affiché d'une marchandise, ou rien quand elle n'en a pas (annonces du joueur, commandes, livraisons).
std::string nom_ou_rien(const std::string& cle) {
  // Unlike nom_res, which falls back to the key, an unknown key gives an empty string here, so a
  // raw key never reaches the row.
  const int i = indice_marchandise(cle);
  return i < 0 ? std::string() : std::string(EcranCommandement::NOMS_RES[static_cast<std::size_t>(i)]);
}

// « 1 lot », « 5 lots ».
std::string lots_txt(std::int64_t n) { return n == 1 ? std::string("1 lot") : formater("%d lots", n); }

// Le vendeur d'une annonce : son nom, sa carrière quand il en a une, sa réputation.
std::string vendeur_txt(const OffreMarche& o) {
  // The career brings its own comma, so the brackets stay well formed without it: "(industriel,
  // rép. 12)" with a career, "(rép. 12)" when it is empty.
  return formater("%s (%srép. %d)", o.vendeur, o.carriere.empty() ? std::string() : o.carriere + ", ", o.reputation);
}

// Un texte de rangée : il prend la place libre et se coupe aux mots.
void texte_de_rangee(moteur::Etiquette* e) {
  if (!e) return;
  e->regler_drapeaux_h(moteur::TAILLE_DILATER_REMPLIR);
  e->regler_alignement_vertical(moteur::AlignementVertical::centre);
}

// Builds an option list of touch height and hands it to the parent, which owns it from then on;
// the returned pointer is only for filling and connecting it. The list takes no keyboard focus, so
// using it does not count as typing in the content, which would hold back a rebuild.
moteur::ListeOptions* liste_options(moteur::Controle& parent, const std::string& nom) {
  auto l = std::make_unique<moteur::ListeOptions>(nom);
  l->regler_taille_min({0.0f, static_cast<float>(EcranCommandement::TACTILE)});
  l->regler_mode_focus(moteur::ModeFocus::aucun);
  l->regler_drapeaux_v(moteur::TAILLE_CENTRE);
  return parent.ajouter(std::move(l));
}

// La ligne « Estimation » du contenu, refaite avec les règles de la fiche ; rien quand une autre vue est ouverte.
void maj_estimation(moteur::Controle* contenu, const FicheMarche& marche, int lots, int prix) {
  // Finds the label by its node name instead of keeping a pointer, because the content is rebuilt
  // and a stored pointer would go stale. In the other views no node bears that name and the call
  // does nothing.
  if (!contenu) return;
  auto* ligne = dynamic_cast<moteur::Etiquette*>(contenu->trouver_descendant("Estimation"));
  if (!ligne) return;
  ligne->regler_texte(CalculsMarche::texte_estimation(CalculsMarche::estimer(lots, prix, marche.regles)));
}

}  // namespace

// --- Construction ---

void EcranCommandement::_vue_marche() {
  // Fills the content from top to bottom: view buttons, summary of the market record, then the one
  // branch that matches vue_marche. It only reads the record the service holds and sends no
  // request itself; the requests start in the handlers connected here.
  moteur::BoiteV* liste = contenu.get();
  const Commandement* c = _cmd.get();
  if (!liste || !c) return;

  // Built before the test on the record, so the player can still change view while the market has
  // not been read.
  moteur::BoiteH* vues = _ligne(*liste);
  vues->regler_nom("VuesMarche");
  for (std::size_t i = 0; i < std::size(VUES_MARCHE); ++i) {
    // A copy per button: the handler runs long after this loop and needs its own key.
    const std::string v = VUES_MARCHE[i];
    moteur::Bouton* b = _bouton(*vues, NOMS_VUES[i], [this, v] { ouvrir_vue(v); },
                                {0.0f, static_cast<float>(TACTILE)}, "Vue_" + v);
    // Gold marks the open view. The colour is fixed at build time, so it follows a change of view
    // only because the view is part of the fingerprint and the content is built again.
    b->regler_couleur_texte((v == vue_marche ? ThemeJeu::OR : ThemeJeu::TEXTE).vec());
  }

  if (!c->fiche_marche) {
    _attente(*liste);
    return;
  }
  // References into the service's record, good for the time of this build only. A later reading
  // may replace the record, which is why the handlers below copy ids and keys and do not capture m
  // or r.
  const FicheMarche& m = *c->fiche_marche;
  const ReglesMarche& r = m.regles;
  // A tax rate absent from the record is shown as 0 %.
  _lbl(*liste,
       formater("Crédits : %d · taxe %d %% à la vente · annonces %d/%d · ventes du jour %d/%d lots · achats du jour "
                "%d/%d Crédits · lot = %d unités",
                m.credits, r.taxe_pct.value_or(0), r.offres_actives, r.offres_max, r.ventes_jour, r.ventes_jour_max,
                r.achats_jour, r.achats_jour_max, m.lot),
       16, ThemeJeu::DOUX, LARGEUR_TEXTE);
  // Aucun contrôle n'est coupé pour autant : la réponse du serveur décide.
  if (m.carriere.empty())
    _lbl(*liste, "Choisissez d'abord une carrière (onglet Carrière) pour vendre et acheter.", 16, ThemeJeu::ORANGE);

  // Captured as a link rather than a raw pointer, so a handler can find out that the service is
  // gone before using it.
  const moteur::Lien<Commandement> lc = _cmd;
  // Une opération de l'écran lancée sur le service, qui survit à l'écran.
  auto lancer = [lc](moteur::Tache<ReponseServeur> t) {
    // The task is moved in, so the service owns it while it runs. If the service no longer exists,
    // nothing is launched.
    if (Commandement* s = lc.get()) s->lancer(std::move(t));
  };

  if (vue_marche == "annonces") {
    // Le filtre des annonces.
    moteur::BoiteH* rangee = _ligne(*liste);
    moteur::Etiquette* t = _lbl(*rangee, "Marchandise :");
    t->regler_alignement_vertical(moteur::AlignementVertical::centre);
    moteur::ListeOptions* f = liste_options(*rangee, "Filtre");
    f->ajouter_element("toutes");
    for (const char* n : NOMS_RES) f->ajouter_element(n);
    // Row 0 is "toutes", so goods sit one row below their index: "petrole" has index 1 and selects
    // row 2. A key outside the list gives -1 + 1 = 0, which falls back to "toutes".
    f->selectionner(filtre.empty() ? 0 : indice_marchandise(filtre) + 1);
    // Connected after selectionner, so setting the initial row finds no handler to run and cannot
    // start a reading.
    f->element_choisi.connecter(f, [this, lc](int i) {
      // The reverse of the selection above: row 2 gives MARCHANDISES[1], "petrole". Row 0 and rows
      // past the tenth give an empty key, meaning no filter, and keep the index inside the array.
      const std::string cle = i <= 0 || i > static_cast<int>(MARCHANDISES.size()) ? std::string() : MARCHANDISES[i - 1];
      if (Commandement* s = lc.get()) s->lancer(filtrer(cle));
    });

    moteur::BoiteV* carte = _carte();
    _lbl(*carte, "Annonces des autres joueurs (les moins chères d'abord)", 18, ThemeJeu::BLEU);
    if (m.offres.empty())
      _lbl(*carte,
           "Aucune annonce pour l'instant. Le marché d'État vend toujours (onglet « État et commandes »).", 16,
           ThemeJeu::DOUX, LARGEUR_TEXTE);
    // The rows keep the order of the record; nothing is sorted here, so the order promised in the
    // title has to come with the data.
    for (const OffreMarche& o : m.offres) {
      const std::string id = o.id;
      // Null when the catalogue has no entry for these goods; the reference price is then shown as
      // 0.
      const EntreeCatalogue* e = m.entree(o.ressource);
      moteur::BoiteH* l = _ligne(*carte);
      texte_de_rangee(_lbl(*l,
                           formater("%s · %s · %d Cr le lot (réf. %d) · %s · fin dans %s", moteur::majuscule_initiale(nom_res(o.ressource)),
                                    lots_txt(o.lots), o.prix, e ? e->reference.value_or(0) : 0, vendeur_txt(o),
                                    duree(o.expire_dans_s)),
                           16, ThemeJeu::TEXTE, LARGEUR_RANGEE));
      // One button per quantity proposed by lots_achat for this offer. The quantity is part of the
      // button's name, which keeps the buttons of one offer apart.
      for (const int n : CalculsMarche::lots_achat(o.lots))
        _bouton(*l, lots_txt(n),
                [this, lancer, id, n] { lancer(acheter(id, n)); }, {0.0f, static_cast<float>(TACTILE)},
                formater("Acheter_%s_%d", id, n));
    }

    carte = _carte();
    _lbl(*carte, "Mes annonces", 18, ThemeJeu::BLEU);
    if (m.mes_offres.empty()) _lbl(*carte, "Aucune.", 16, ThemeJeu::DOUX);
    // The player's own offers come from a separate list of the record and get a withdrawal button
    // instead of purchase buttons.
    for (const OffreMarche& o : m.mes_offres) {
      const std::string id = o.id;
      moteur::BoiteH* l = _ligne(*carte);
      texte_de_rangee(_lbl(*l,
                           formater("%s · %s à %d Cr · fin dans %s", moteur::majuscule_initiale(nom_ou_rien(o.ressource)), lots_txt(o.lots),
                                    o.prix, duree(o.expire_dans_s)),
                           16, ThemeJeu::TEXTE, LARGEUR_RANGEE));
      _bouton(*l, "Retirer", [this, lancer, id] { lancer(retirer(id)); }, {0.0f, static_cast<float>(TACTILE)},
              "RetirerOffre_" + id);
    }
  } else if (vue_marche == "vendre") {
    const EntreeCatalogue* e = m.entree(v_res);
    // Written back to the state before the price field, the estimate and the sale button use it,
    // so the three agree. This is where a price of 0, left by a change of goods, becomes the
    // reference price.
    v_prix = static_cast<int>(CalculsMarche::prix_normalise(v_prix, e));
    moteur::BoiteV* carte = _carte();
    _lbl(*carte, "Mettre en vente (la marchandise est prise dans votre dépôt du marché)", 18, ThemeJeu::BLEU);
    moteur::BoiteH* l = _ligne(*carte);
    moteur::ListeOptions* res = liste_options(*l, "VenteRessource");
    for (const char* n : NOMS_RES) res->ajouter_element(n);
    res->selectionner(indice_marchandise(v_res));
    // Changing the goods sends nothing to the server: the price bounds, stock and reference for
    // the new choice are already in the record, and a rebuild is enough.
    res->element_choisi.connecter(res, [this](int i) {
      if (i < 0 || i >= static_cast<int>(MARCHANDISES.size())) return;
      v_res = MARCHANDISES[i];
      v_prix = 0;  // le prix devient la référence de la nouvelle marchandise
      // The goods on sale are not part of the fingerprint. Without clearing it, _maj would find
      // the same fingerprint and leave the old price bounds and stock on display.
      _empreinte.clear();
      _maj();
    });
    // One builder for both number fields: the pointer to member tells which of v_lots or v_prix
    // the field writes to.
    auto nombre = [&](const char* texte, const char* nom, std::int64_t min, std::int64_t max, std::int64_t v,
                      int EcranCommandement::*champ_vente) {
      moteur::Etiquette* t = _lbl(*l, texte);
      t->regler_alignement_vertical(moteur::AlignementVertical::centre);
      auto n = std::make_unique<ChampNombre>(nom, min, max, v);
      n->regler_taille_min({90.0f, static_cast<float>(TACTILE)});
      // Connected before the field is moved into the row. A change updates the state and the
      // estimate text only; rebuilding the content here would destroy the field the player is
      // typing in.
      n->valeur_changee.connecter(n.get(), [this, champ_vente](std::int64_t x) {
        this->*champ_vente = static_cast<int>(x);
        // The record is fetched again at each change instead of being captured, since a reading
        // may have replaced it after the field was built.
        if (const Commandement* s = _cmd.get(); s && s->fiche_marche)
          maj_estimation(contenu.get(), *s->fiche_marche, v_lots, v_prix);
      });
      l->ajouter(std::move(n));
    };
    nombre("lots", "VenteLots", 1, CalculsMarche::LOTS_MAX, v_lots, &EcranCommandement::v_lots);
    // The bounds come from the catalogue entry of the chosen goods, so they are right only as long
    // as the form is rebuilt when the goods change.
    nombre("prix du lot", "VentePrix", CalculsMarche::prix_champ_min(e), CalculsMarche::prix_champ_max(e), v_prix,
           &EcranCommandement::v_prix);
    moteur::ListeOptions* d = liste_options(*l, "VenteDuree");
    for (const int h : DUREES_VENTE) d->ajouter_element(formater("%d h", h));
    // The position of v_duree in the array: 12 gives 1 and 24 gives 2. A duration not in the array
    // gives 3, one past the end, and the modulo turns it into 3 % 3 = 0, the first row, instead of
    // an invalid one.
    d->selectionner(static_cast<int>(std::find(std::begin(DUREES_VENTE), std::end(DUREES_VENTE), v_duree) -
                                     std::begin(DUREES_VENTE)) % static_cast<int>(std::size(DUREES_VENTE)));
    // No redraw is needed: the estimate is computed from lots, price and rules, not from the
    // duration.
    d->element_choisi.connecter(d, [this](int i) {
      if (i >= 0 && i < static_cast<int>(std::size(DUREES_VENTE))) v_duree = DUREES_VENTE[i];
    });
    const StockDepot dep = m.stock(v_res);
    _lbl(*carte,
         formater("Prix permis : de %d à %d Crédits le lot (référence %d). Dans votre dépôt : %d unités (%d bloquées : "
                  "un achat se revend 6 h plus tard).",
                  e ? e->prix_min.value_or(0) : 0, e ? e->prix_max.value_or(0) : 0, e ? e->reference.value_or(0) : 0,
                  dep.unites, dep.bloque),
         16, ThemeJeu::DOUX, LARGEUR_TEXTE);
    // Created empty and named first, because maj_estimation finds its target by that name; the
    // next call then fills it. Renaming it here alone would leave the estimate blank.
    _lbl(*carte, "", 16, ThemeJeu::TEXTE)->regler_nom("Estimation");
    maj_estimation(liste, m, v_lots, v_prix);
    // The form values are read when the button is pressed, not when it is built. They must be,
    // since typing in the number fields changes them without rebuilding the button.
    _bouton(*carte, "Mettre en vente", [this, lancer] { lancer(vendre(v_res, v_lots, v_prix, v_duree)); },
            {0.0f, static_cast<float>(TACTILE)}, "BoutonVendre")
        ->regler_drapeaux_h(moteur::TAILLE_DEBUT);
  } else if (vue_marche == "depot") {
    moteur::BoiteV* carte = _carte();
    _lbl(*carte,
         formater("Dépôt du marché (tenu par le serveur, capacité %d unités par marchandise) ↔ base arrière",
                  m.depot_capacite),
         18, ThemeJeu::BLEU, LARGEUR_TEXTE);
    _lbl(*carte,
         "Pour vendre, déposez d'abord ; ce que vous achetez arrive au dépôt, retirez-le vers la base. Chaque passage "
         "sauvegarde la base.",
         16, ThemeJeu::DOUX, LARGEUR_TEXTE);
    // May be null; the depot figures are still shown, with a dash for the base and no transfer
    // buttons.
    const Campagne* camp = _campagne.get();
    for (const char* cle : MARCHANDISES) {
      const StockDepot dep = m.stock(cle);
      std::string t = formater("%s : dépôt %d", moteur::majuscule_initiale(nom_res(cle)), dep.unites);
      if (dep.bloque > 0) t += formater(" (%d bloquées)", dep.bloque);
      // Tests for the entry, not for a positive stock: goods present at 0 count as being in the
      // base and keep both buttons.
      const bool en_base = camp && camp->ressources.count(cle);
      // Base stocks are fractional and are rounded down, so the row never shows a unit that is not
      // complete: 149.7 reads 149.
      t += " · base " + (en_base ? formater("%d", static_cast<std::int64_t>(std::floor(camp->ressources.at(cle))))
                                 : std::string("—"));
      moteur::BoiteH* l = _ligne(*carte);
      texte_de_rangee(_lbl(*l, t, 16, ThemeJeu::TEXTE, LARGEUR_RANGEE));
      // Without an entry in the base there is no other side to the transfer, so the row stops at
      // its text.
      if (!en_base) continue;
      const std::string res = cle;
      // Toujours permis : le serveur refuse un dépôt plus grand que le stock, l'écran un retrait sans place.
      _bouton(*l, "Déposer 1 lot", [this, lancer, res] { lancer(transferer("deposer", res, 1)); },
              {0.0f, static_cast<float>(TACTILE)}, "Deposer_" + res);
      _bouton(*l, "Retirer 1 lot", [this, lancer, res] { lancer(transferer("retirer", res, 1)); },
              {0.0f, static_cast<float>(TACTILE)}, "Retirer_" + res);
    }
  } else if (vue_marche == "etat") {
    moteur::BoiteV* carte = _carte();
    _lbl(*carte, "Marché d'État : toujours ouvert, plus cher (×1,5), livré au dépôt en 10 min", 18, ThemeJeu::BLEU);
    for (const EntreeCatalogue& e : m.catalogue) {
      const std::string res = e.ressource;
      const std::int64_t reste = e.etat_reste;
      moteur::BoiteH* l = _ligne(*carte);
      texte_de_rangee(_lbl(*l,
                           formater("%s : %d Cr le lot · encore %d/%d lots aujourd'hui", e.nom, e.prix_etat, reste,
                                    e.etat_max),
                           16, ThemeJeu::TEXTE, LARGEUR_RANGEE));
      // The state purchase is cut off on screen once the day's remaining lots reach 0; the figure
      // is the one from the last reading.
      _bouton(*l, "Acheter 1 lot", [this, lancer, res] { lancer(acheter_etat(res, 1)); },
              {0.0f, static_cast<float>(TACTILE)}, "Etat_" + res)
          ->regler_desactive(reste <= 0);
    }
    carte = _carte();
    _lbl(*carte,
         "Commandes d'État (livrées depuis le dépôt, payées à la livraison ; un retard coûte de la réputation)", 18,
         ThemeJeu::BLEU, LARGEUR_TEXTE);
    // Le serveur ne passe ses commandes qu'aux industriels : un combattant le sait, au lieu d'en attendre.
    const bool combattant = c->fiche_carriere && c->fiche_carriere->carriere == "combattant";
    if (m.commandes.empty())
      _lbl(*carte,
           combattant ? "Les commandes d'État sont réservées aux industriels : votre carrière de combattant n'en prend pas."
                      : "Aucune commande ouverte pour l'instant.",
           16, ThemeJeu::DOUX, LARGEUR_TEXTE);
    for (const CommandeEtat& o : m.commandes) {
      const std::string id = o.id;
      // 64-bit copies, so the total prix * lots in the texts below is computed in 64 bits: 4 lots
      // at 250 Cr give 1000.
      const std::int64_t lots = o.lots, prix = o.prix;
      const std::string nom = nom_ou_rien(o.ressource);
      moteur::BoiteH* l = _ligne(*carte);
      // An accepted order counts down to its delivery deadline and offers "Livrer". An open one
      // shows two durations, the time allowed for delivery and the time it stays open, and offers
      // "Accepter".
      if (o.a_moi) {
        texte_de_rangee(_lbl(*l,
                             formater("Acceptée : %s de %s à %d Cr le lot (%d au total) · à livrer dans %s", lots_txt(lots),
                                      nom, prix, prix * lots,
                                      duree(o.echeance_dans_s)),
                             16, ThemeJeu::VERT, LARGEUR_RANGEE));
        _bouton(*l, "Livrer", [this, lancer, id] { lancer(livrer_commande(id)); }, {0.0f, static_cast<float>(TACTILE)},
                "Livrer_" + id);
      } else {
        texte_de_rangee(_lbl(*l,
                             formater("%s de %s à %d Cr le lot (%d au total) · délai %s · ouverte encore %s", lots_txt(lots),
                                      nom, prix, prix * lots, duree(o.delai_s), duree(o.expire_dans_s)),
                             16, ThemeJeu::TEXTE, LARGEUR_RANGEE));
        _bouton(*l, "Accepter", [this, lancer, id] { lancer(accepter_commande(id)); },
                {0.0f, static_cast<float>(TACTILE)}, "Accepter_" + id);
      }
    }
  } else if (vue_marche == "livraisons") {
    moteur::BoiteV* carte = _carte();
    _lbl(*carte, "Livraisons en route vers votre dépôt", 18, ThemeJeu::BLEU);
    if (m.livraisons.empty()) _lbl(*carte, "Aucune livraison en cours.", 16, ThemeJeu::DOUX);
    // Only the source "etat" is shown as the State; any other value is shown as a player.
    for (const LivraisonMarche& o : m.livraisons)
      _lbl(*carte,
           formater("%d %s · %s · arrivée dans %s", o.unites, nom_ou_rien(o.ressource),
                    o.source == "etat" ? "État" : "joueur", duree(o.arrivee_dans_s)),
           16, ThemeJeu::TEXTE, LARGEUR_TEXTE);
  }
}

// --- Actions ---

moteur::Tache<> EcranCommandement::filtrer(std::string ressource) {
  // Stored before the reading starts, so the new filter is already in the screen's state for the
  // reading and for the fingerprint.
  filtre = std::move(ressource);
  co_await charger();
}


// Not a coroutine itself: it returns the task made by action_onglet, as do the next five actions.
// The request is a lambda that copies its arguments, because it can run after this function has
// returned and its parameters are gone. The success text is prepared in advance from the requested
// values, for example "Annonce publiée : 5 lots de kervo à 200 Cr".
moteur::Tache<ReponseServeur> EcranCommandement::vendre(std::string ressource, int lots, int prix, int duree_h) {
  return action_onglet(
      this, _cmd, [=](Commandement& c) { return c.vendre(ressource, lots, prix, duree_h); },
      formater("Annonce publiée : %s de %s à %d Cr", lots_txt(lots), nom_res(ressource), prix));
}

moteur::Tache<ReponseServeur> EcranCommandement::acheter(std::string offre, int lots) {
  return action_onglet(
      this, _cmd, [=](Commandement& c) { return c.acheter(offre, lots); }, "Achat fait : livraison au dépôt dans 5 min");
}

// Withdraws an offer from the market by its id; moving goods from the depot to the base is the
// "retirer" direction of transferer.
moteur::Tache<ReponseServeur> EcranCommandement::retirer(std::string offre) {
  return action_onglet(
      this, _cmd, [=](Commandement& c) { return c.retirer_offre(offre); },
      "Annonce retirée : la marchandise revient au dépôt");
}

// Takes a goods key, not an offer id: the State sells from the catalogue.
moteur::Tache<ReponseServeur> EcranCommandement::acheter_etat(std::string ressource, int lots) {
  return action_onglet(
      this, _cmd, [=](Commandement& c) { return c.acheter_etat(ressource, lots); },
      "Achat à l'État : livraison au dépôt dans 10 min");
}

moteur::Tache<ReponseServeur> EcranCommandement::accepter_commande(std::string commande) {
  return action_onglet(
      this, _cmd, [=](Commandement& c) { return c.accepter_commande(commande); }, "Commande acceptée");
}

moteur::Tache<ReponseServeur> EcranCommandement::livrer_commande(std::string commande) {
  return action_onglet(
      this, _cmd, [=](Commandement& c) { return c.livrer_commande(commande); }, "Commande livrée : payée");
}

// Written as its own coroutine because it adds two things around the request: a check of the room
// in the base and the busy flag. The parameters are taken by value so that they live in the
// coroutine across the wait.
moteur::Tache<ReponseServeur> EcranCommandement::transferer(std::string sens, std::string ressource, int lots) {
  // The screen can be closed while the server answers. After the wait it is reached only through
  // this link, never through this.
  moteur::Lien<EcranCommandement> e = this;
  moteur::Lien<Commandement> lc = _cmd;
  if (!lc) co_return ReponseServeur{};
  const bool depot = sens == "deposer";
  // Un retrait ne détruit jamais de marchandise : sans place dans la base pour tout le lot, rien ne part.
  if (!depot)
    if (const Campagne* c = _campagne.get()) {
      // Goods the base has no entry for count as a stock of 0. Without a campaign the whole check
      // is skipped and the request goes out.
      const auto it = c->ressources.find(ressource);
      const std::string refus = CalculsMarche::refus_retrait(lots, it == c->ressources.end() ? 0.0 : it->second,
                                                             c->stock_max(ressource), nom_res(ressource));
      // An empty text means the withdrawal fits. Otherwise a local reply carrying only the message
      // goes through _resultat, so it appears like a server refusal, but no request is sent and
      // the tab is not read again.
      if (!refus.empty()) {
        ReponseServeur r;
        r.message = refus;
        co_return _resultat(r, "");
      }
    }
  // Set after the local refusal, so that early return cannot leave the screen marked busy.
  occupe = true;
  const ReponseServeur r = co_await lc->transfert(sens, ressource, lots);
  EcranCommandement* s = e.get();
  // The screen is gone: there is no flag to clear and no message to show, but the caller still
  // gets the server's reply.
  if (!s) co_return r;
  // Cleared before _action, which reads the tab again: the transfer must no longer count as in
  // flight when that reading starts.
  s->occupe = false;
  // The message counts units, not lots: the number of lots is widened to 64 bits before being
  // multiplied by LOT. This text is for a successful reply; a refusal shows the server's message
  // instead.
  co_return co_await s->_action(r, formater("%s : %d %s", depot ? "Déposé" : "Retiré",
                                            static_cast<std::int64_t>(lots) * CalculsMarche::LOT, nom_res(ressource)));
}

}  // namespace jeu
