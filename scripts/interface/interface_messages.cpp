// Fil des messages, bandeau d'alerte, aide de départ, confirmations et bandeau d'absence.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/capacites.h"
#include "scripts/combat/principal.h"
#include "scripts/interface/interface.h"
#include "scripts/interface/radar.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

using moteur::Bouton;
using moteur::BoiteH;
using moteur::BoiteV;
using moteur::ConteneurPanneau;
using moteur::Controle;
using moteur::Etiquette;
using moteur::FiltreSouris;

namespace {

// Panneau centré sur son point d'ancrage, qui grandit des deux côtés quand son contenu change.
void ancrer_centre(Controle& c, float ax, float ay, float dx, float dy) {
  c.regler_ancres(ax, ay, ax, ay);
  c.regler_decalages(dx, dy, dx, dy);
  c.regler_croissance(moteur::Croissance::deux, moteur::Croissance::deux);
}

moteur::StylePartage avec_marges(moteur::StylePartage s, float h, float v) {
  s->marge = {h, v, h, v};
  return s;
}

}  // namespace

std::string Interface::texte_aide(bool tactile) {
  if (tactile)
    return "Touchez une unité ou entourez-en plusieurs, puis tracez leur chemin depuis elles.\n"
           "Cercle fermé = tenir la zone · Toucher un ennemi = attaquer · Glisser = déplacer la vue · 2 doigts = "
           "zoom et rotation\n"
           "Consignes (à droite) : les unités les appliquent seules · Tenez les gisements, vos convois rapportent les "
           "ressources";
  return "Clic gauche / rectangle = sélection (Maj = ajouter) · Clic droit = aller ou attaquer\n"
         "Clic droit maintenu + glisser = tracer le trajet · avec Alt ou T (ou un cercle fermé) = tenir la zone\n"
         "ZQSD / flèches / bords = vue · Molette = zoom · A/E = rotation · Ctrl+1..9 = groupes · Espace = pause\n" +
         moteur::formater("Consignes : H tenir · G patrouiller (puis tracer) · C escorter les convois · R seuil de "
                          "repli · Objectif : %d ressources à l'arrière",
                          static_cast<int>(Logistique::OBJECTIF));
}

void Interface::_construire_messages() {
  // Fil : en haut au centre, 430 de large, 90 sous le haut tant qu'aucune alerte n'est montrée.
  auto fil = std::make_unique<BoiteV>("Messages");
  fil->regler_ancres(0.5f, 0.0f, 0.5f, 0.0f);
  fil->regler_decalages(-215.0f, 90.0f, 215.0f, 90.0f);
  fil->regler_croissance(moteur::Croissance::deux, moteur::Croissance::fin);
  fil->regler_separation(4);
  fil->regler_filtre_souris(FiltreSouris::ignore);
  messages = racine->ajouter(std::move(fil));

  // Bandeau d'alerte : en haut au centre, 12 sous la rangée de commandes (à 1280 unités de large,
  // un bandeau d'au moins 470 collé au bord du haut recouvrirait la rangée).
  auto b = _panneau(avec_marges(_style({0.45f, 0.06f, 0.04f, 0.88f}, 10.0f, {1.0f, 0.45f, 0.35f, 0.9f}), 16, 8));
  ancrer_centre(*b, 0.5f, 0.0f, 0.0f, HAUT_BANDEAU);
  b->regler_croissance(moteur::Croissance::deux, moteur::Croissance::fin);
  b->regler_filtre_souris(FiltreSouris::ignore);
  auto lb = std::make_unique<Etiquette>("");
  lb->regler_alignement(moteur::AlignementTexte::centre);
  lb->regler_retour_ligne(true);
  lb->regler_taille_min({470.0f, 0.0f});
  lb->regler_taille_police(18);
  lbl_bandeau = b->ajouter(std::move(lb));
  b->cacher();
  bandeau = racine->ajouter(std::move(b));
}

void Interface::_construire_confirmations() {
  // Retrait puis départ : même forme, deux boutons (Oui, Non).
  auto construire = [this](const std::string& titre, const std::string& oui, std::function<void()> action,
                           moteur::Lien<ConteneurPanneau>& panneau, moteur::Lien<Etiquette>& lbl) {
    auto p = _panneau(avec_marges(_style_panneau(), 20.0f, 16.0f));
    ancrer_centre(*p, 0.5f, 0.5f, 0.0f, 0.0f);
    auto* v = p->creer<BoiteV>();
    v->regler_separation(8);
    auto t = std::make_unique<Etiquette>(titre);
    t->regler_alignement(moteur::AlignementTexte::centre);
    t->regler_taille_police(24);
    t->regler_police(police);
    v->ajouter(std::move(t));
    auto l = std::make_unique<Etiquette>("");
    l->regler_taille_police(16);
    lbl = v->ajouter(std::move(l));
    auto* h = v->creer<BoiteH>();
    h->regler_separation(12);
    h->regler_alignement(moteur::Alignement::centre);
    auto* pp = p.get();
    auto bo = _bouton(oui, [pp, action] {
      pp->cacher();
      if (action) action();
    }, {180.0f, 46.0f});
    bo->regler_nom("Oui");
    bo->regler_couleur_texte({1.0f, 0.6f, 0.55f, 1.0f});
    h->ajouter(std::move(bo));
    auto bn = _bouton("Annuler", [pp] { pp->cacher(); }, {140.0f, 46.0f});
    bn->regler_nom("Non");
    h->ajouter(std::move(bn));
    p->cacher();
    panneau = racine->ajouter(std::move(p));
  };
  // « Oui » passe par la porte des ordres : le retrait (ou le départ) se fait au pas suivant.
  construire("Se retirer ?", "Oui, se retirer", [this] {
    if (!jeu) return;
    Ordre o;
    o.genre = Ordre::Genre::se_retirer;
    o.camp = jeu->joueur();
    jeu->soumettre(std::move(o));
  }, panneau_confirmer, lbl_confirmer);
  construire("Quitter le jeu ?", "Quitter (retrait)", [this] {
    if (!jeu) return;
    Ordre o;
    o.genre = Ordre::Genre::quitter;
    o.camp = jeu->joueur();
    // Le robot d'essai garde le programme ouvert.
    o.oui = !moteur::Arguments::a("--autotest");
    jeu->soumettre(std::move(o));
  }, panneau_quitter, lbl_quitter);

  // Bandeau d'absence : centré, 120 au-dessus du centre.
  {
    auto p = _panneau(avec_marges(_style({0.35f, 0.22f, 0.03f, 0.9f}, 10.0f, {1.0f, 0.8f, 0.35f, 0.95f}), 18, 10));
    ancrer_centre(*p, 0.5f, 0.5f, 0.0f, -120.0f);
    p->regler_filtre_souris(FiltreSouris::ignore);
    auto l = std::make_unique<Etiquette>("");
    l->regler_alignement(moteur::AlignementTexte::centre);
    l->regler_taille_police(22);
    lbl_grace = p->ajouter(std::move(l));
    p->cacher();
    bandeau_grace = racine->ajouter(std::move(p));
  }
  // Aide de départ : en bas au centre, son bas 96 au-dessus du bas de l'écran (remontée au-dessus des
  // panneaux du bas qui passent sous elle). En 15, sa plus longue ligne passe entre les colonnes de droite.
  {
    auto p = _panneau(avec_marges(_style_panneau(), 16.0f, 10.0f));
    p->regler_ancres(0.5f, 1.0f, 0.5f, 1.0f);
    p->regler_decalages(0.0f, -BAS_AIDE, 0.0f, -BAS_AIDE);
    p->regler_croissance(moteur::Croissance::deux, moteur::Croissance::debut);
    p->regler_filtre_souris(FiltreSouris::ignore);
    auto l = std::make_unique<Etiquette>(texte_aide(_tactile()));
    l->regler_alignement(moteur::AlignementTexte::centre);
    l->regler_taille_police(15);
    lbl_aide = p->ajouter(std::move(l));
    aide = racine->ajouter(std::move(p));
    _t_aide = 0.0;
  }
}

// --- Fil des messages ---

void Interface::message(const std::string& texte, const moteur::Couleur& couleur) {
  // Avant le démarrage de l'interface : ni affiché ni écrit.
  if (!messages) return;
  auto p = _panneau(avec_marges(_style({0.05f, 0.06f, 0.07f, 0.72f}, 6.0f), 12.0f, 5.0f));
  p->regler_filtre_souris(FiltreSouris::ignore);
  auto l = std::make_unique<Etiquette>(texte);
  l->regler_alignement(moteur::AlignementTexte::centre);
  l->regler_retour_ligne(true);
  l->regler_taille_min({400.0f, 0.0f});
  l->regler_taille_police(18);
  l->regler_couleur(couleur.vec());
  p->ajouter(std::move(l));
  _fil.push_back({messages->ajouter(std::move(p)), 0.0});
  // Au-delà de quatre, le plus ancien part tout de suite.
  while (_fil.size() > static_cast<std::size_t>(MAX_MESSAGES)) {
    if (Controle* c = _fil.front().panneau.get()) {
      c->cacher();
      c->liberer();
    }
    _fil.erase(_fil.begin());
  }
  moteur::journal("message : " + texte);
}

void Interface::_maj_fil(double delta) {
  for (auto& e : _fil) {
    e.age += delta;
    if (Controle* c = e.panneau.get()) {
      const double a = e.age <= DUREE_MESSAGE ? 1.0 : 1.0 - (e.age - DUREE_MESSAGE) / FONDU_MESSAGE;
      c->regler_modulation({1.0f, 1.0f, 1.0f, static_cast<float>(std::clamp(a, 0.0, 1.0))});
    }
  }
  while (!_fil.empty() && (!_fil.front().panneau || _fil.front().age >= DUREE_MESSAGE + FONDU_MESSAGE)) {
    if (Controle* c = _fil.front().panneau.get()) {
      c->cacher();
      c->liberer();
    }
    _fil.erase(_fil.begin());
  }
  // Le fil passe sous le bandeau d'alerte, une fois celui-ci disposé.
  if (_fil_sous_bandeau && bandeau && messages && bandeau->visible()) {
    const float haut = HAUT_BANDEAU + 12.0f + bandeau->taille().y;
    messages->regler_decalage(moteur::HAUT, haut);
    messages->regler_decalage(moteur::BAS, haut);
  }
}

void Interface::alerte(const std::string& texte) {
  if (!bandeau || !lbl_bandeau) return;
  lbl_bandeau->regler_texte(texte);
  bandeau->montrer();
  bandeau->reinitialiser_taille_differee();
  _fil_sous_bandeau = true;
  message(texte, {1.0f, 0.55f, 0.45f, 1.0f});
}

// --- Aide de départ ---

void Interface::_maj_aide(double delta) {
  if (!aide || !aide->visible()) return;
  _t_aide += delta;
  const double a = _t_aide <= DUREE_AIDE ? 1.0 : 1.0 - (_t_aide - DUREE_AIDE) / FONDU_AIDE;
  if (a <= 0.0) {
    aide->cacher();
    return;
  }
  aide->regler_modulation({1.0f, 1.0f, 1.0f, static_cast<float>(a)});
  _placer_aide();
}

void Interface::_placer_aide() {
  if (!aide || !racine || !jeu) return;
  // Son bas 96 au-dessus du bas de l'écran ; plus haut quand un panneau du bas passe sous elle (la boîte
  // de faction, la barre d'actions, les cartes de la sélection) : rien de l'aide ne se cache derrière.
  const float e = static_cast<float>(jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  const float bas_ecran = racine->taille().y;
  const moteur::Rect2D a = aide->rect_global();
  const float gauche = a.position.x / e, droite = a.fin().x / e;
  float bas = BAS_AIDE;
  const BarreActions* c = barre_actions.get();
  for (const Controle* p : {c ? static_cast<const Controle*>(c->boite.get()) : nullptr,
                            c ? static_cast<const Controle*>(c->rangee.get()) : nullptr,
                            static_cast<const Controle*>(panneau_sel.get()),
                            static_cast<const Controle*>(rangee_selection.get()),
                            static_cast<const Controle*>(barre_compagnie.get()), static_cast<const Controle*>(radar.get())}) {
    if (!p || !p->visible_dans_arbre()) continue;
    const moteur::Rect2D r = p->rect_global();
    if (r.taille.x <= 0.0f || r.position.x / e >= droite || r.fin().x / e <= gauche) continue;
    bas = std::max(bas, bas_ecran - r.position.y / e + ECART_AIDE);
  }
  if (std::abs(aide->decalage(moteur::BAS) + bas) < 0.5f) return;
  aide->regler_decalage(moteur::HAUT, -bas);
  aide->regler_decalage(moteur::BAS, -bas);
}

// --- Confirmations ---

std::string Interface::texte_retrait(int dedans, int dehors) {
  std::string t = "La base déployable sera démontée.\n";
  t += moteur::formater("%d unité(s) dans la base rentreront par la MSR (convois interceptables).\n", dedans);
  t += "\n";
  if (dehors > 0) {
    t += moteur::formater("%d unité(s) hors de la base seront abandonnées :\n", dehors);
    t += "elles se défendront seules, sans aide ni ordres, environ 10 min ;\n";
    t += "une nouvelle expédition pourra les récupérer, sinon elles seront perdues.\n";
  } else {
    t += "Aucune unité hors de la base.\n";
  }
  t += "(Faites d'abord rentrer vos unités dans le cercle de la base.)";
  return t;
}

std::string Interface::texte_quitter(int dedans, int dehors, bool tactile) {
  std::string t = "Quitter pendant une expédition = RETRAIT IMMÉDIAT.\n";
  t += moteur::formater("%d unité(s) dans la base rentrent par la MSR.\n", dedans);
  if (dehors > 0) {
    t += moteur::formater("%d unité(s) hors de la base sont abandonnées : elles tiennent environ 10 min ;\n", dehors);
    t += "une nouvelle expédition sur cette carte peut les récupérer.\n";
  }
  // Sur un téléphone, l'appli mise en arrière-plan garde l'expédition 2 min ; sur un ordinateur, c'est la
  // fenêtre quittée qui la garde, et la fenêtre fermée compte comme ce retrait.
  t += tactile ? "(Pour une simple pause : fermer l'appli moins de 2 min ne coûte rien.)"
               : "(Pour une simple pause : quitter la fenêtre moins de 2 min ne coûte rien ; la fermer compte comme "
                 "ce retrait.)";
  return t;
}

void Interface::demander_retrait() {
  if (!jeu || !jeu->logistique() || !panneau_confirmer) return;
  if (jeu->logistique()->camp(jeu->joueur()).etat != "active") return;
  const int dedans = static_cast<int>(jeu->unites_dans_base().size());
  const int dehors = static_cast<int>(jeu->unites_hors_base().size());
  lbl_confirmer->regler_texte(texte_retrait(dedans, dehors));
  lbl_confirmer->regler_couleur(dehors > 0 ? glm::vec4(1.0f, 0.7f, 0.6f, 1.0f) : glm::vec4(0.9f, 0.94f, 0.97f, 1.0f));
  panneau_confirmer->montrer();
  panneau_confirmer->reinitialiser_taille_differee();
}

void Interface::demander_quitter() {
  if (!jeu || jeu->fini() || !panneau_quitter) return;
  const bool active = jeu->logistique() && jeu->logistique()->camp(jeu->joueur()).etat == "active";
  const int dedans = active ? static_cast<int>(jeu->unites_dans_base().size()) : 0;
  const int dehors = static_cast<int>(jeu->unites_joueur_carte().size()) - dedans +
                     static_cast<int>(jeu->abandonnees_en_vie().size());
  lbl_quitter->regler_texte(texte_quitter(dedans, dehors, _tactile()));
  panneau_quitter->montrer();
  panneau_quitter->reinitialiser_taille_differee();
}

// --- Absence ---

std::string Interface::texte_grace(const std::string& cause, double ecoule) {
  const double reste = std::max(0.0, Principal::GRACE - ecoule);
  return moteur::formater("ABSENCE (%s) : vos unités se défendent seules\nRetrait automatique dans %s si vous ne "
                          "revenez pas",
                          cause.c_str(), Logistique::_mmss(reste).c_str());
}

void Interface::_maj_grace() {
  if (!bandeau_grace || !jeu) return;
  // Secondes murales depuis le début de l'absence, -1 sans absence.
  const double ecoule = jeu->grace_ecoulee();
  if (ecoule < 0.0 || jeu->fini()) {
    if (bandeau_grace->visible()) bandeau_grace->cacher();
    return;
  }
  const std::string t = texte_grace(jeu->grace_cause(), ecoule);
  if (lbl_grace->texte() != t) {
    lbl_grace->regler_texte(t);
    bandeau_grace->reinitialiser_taille_differee();
  }
  if (!bandeau_grace->visible()) bandeau_grace->montrer();
}

}  // namespace jeu
