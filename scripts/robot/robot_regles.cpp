// Règles de la bataille d'une expédition : épaves par paliers (épave, débris, fantassins, drone), le
// dépanneur seul ou sur ordre et la réparation sur place, les convois d'épaves de la MSR, le périmètre
// de la base déployable et ses améliorations.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "scripts/base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
using LienU = moteur::Lien<Unite>;

glm::vec3 v3(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
int pour_cent(double part) { return static_cast<int>(std::lround(part * 100.0)); }
bool memes(const std::vector<LienU>& a, const std::vector<const Unite*>& b) {
  if (a.size() != b.size()) return false;
  for (const Unite* u : b)
    if (std::none_of(a.begin(), a.end(), [u](const LienU& l) { return l.get() == u; })) return false;
  return true;
}
}  // namespace

moteur::Tache<> RobotEssai::_regles3b() {
  moteur::Arbre& a = *arbre();
  // Mise en place à la base arrière : un dépanneur et un Furet de plus dans la grille, de quoi payer.
  {
    BaseArriere* B = ecran_base();
    if (!B || !C) {
      _note("Règles 3b : expédition envoyée", false, "(pas d'écran de la base arrière)");
      co_return;
    }
    B->choisir("");
    if (B->panneau_bilan) B->panneau_bilan->cacher();
    C->placer(C->_nouvelle_unite("bison").id);
    C->placer(C->_nouvelle_unite("furet").id);
    C->ressources["kervo"] = 500.0;
    C->ressources["composants"] = 100.0;
    C->hommes = std::max(C->hommes, static_cast<double>(C->equipage_grille() + 10));
  }
  if (!co_await _envoyer_expedition_essai() || !jeu || !jeu->logistique || !jeu->terrain) {
    _note("Règles 3b : expédition envoyée", false);
    co_return;
  }
  moteur::Lien<Principal> j = jeu;
  moteur::Lien<Logistique> L = jeu->logistique;
  const moteur::Lien<Terrain> T = jeu->terrain;
  auto A = [&L]() -> CampLogistique& { return L->camp(Unite::ARVEL); };
  const glm::vec3 bp = A().base_pos;
  // Le point libre le plus proche (le point même si la bataille est partie entre-temps).
  auto pres = [&T](glm::vec3 p) { return T ? T->libre_proche(p) : p; };
  auto toucher = [](Unite& u, double degats) { u.subir(degats, u.position() + v3(20, 0, 0), "canon", nullptr); };
  auto premier = [this](const std::string& type) -> Unite* {
    for (Unite* u : unites(Unite::ARVEL, type))
      if (u->vivant) return u;
    return nullptr;
  };

  // Règle 1 : irréparable par paliers.
  const LienU furet = premier("furet");
  LienU epave;
  {
    Unite* tarkan = _ennemi("tarkan");
    auto part = [](Unite* u, double exces) {
      if (!u) return -1.0;
      int n = 0;
      for (int i = 0; i < 3000; ++i)
        if (u->est_irreparable(exces * u->pv_max)) ++n;
      return n / 3000.0;
    };
    const double f20 = part(furet.get(), 0.2), f35 = part(furet.get(), 0.35), f60 = part(furet.get(), 0.6);
    const double t20 = part(tarkan, 0.2), t35 = part(tarkan, 0.35);
    const bool paliers = f20 == 0.0 && std::abs(f35 - 0.5) <= 0.04 && f60 == 1.0 && std::abs(t20 - 0.3) <= 0.04 &&
                         std::abs(t35 - 0.8) <= 0.04;
    const glm::vec3 zone = pres(bp + v3(570, 0, 70));
    epave = jeu->_nouvelle("furet", Unite::ARVEL, pres(zone + v3(-18, 0, -10)), -PI / 2.0);
    const LienU debris = jeu->_nouvelle("furet", Unite::ARVEL, pres(zone + v3(18, 0, -10)), -PI / 2.0);
    const LienU fantassins = jeu->_nouvelle("combattants", Unite::ARVEL, pres(zone + v3(0, 0, 22)), -PI / 2.0);
    const LienU drone = jeu->_nouvelle("grive", Unite::ARVEL, pres(zone + v3(0, 0, -30)), -PI / 2.0);
    co_await _jeu(0.3);
    if (!j || !L) co_return;
    if (epave) {
      epave->pv = 5.0;
      toucher(*epave, 40.0);
    }
    for (const LienU& u : {debris, fantassins, drone})
      if (u) toucher(*u, 99999.0);
    const bool ok_epave = epave && !epave->vivant && !epave->irreparable && epave->epave_etat == "carte";
    const bool ok_debris = debris && !debris->vivant && debris->irreparable && debris->epave_etat.empty();
    const bool ok_fantassins =
        fantassins && !fantassins->vivant && fantassins->epave_etat.empty() && !L->epave_libre(fantassins.get(), Unite::ARVEL);
    const bool ok_drone = drone && !drone->vivant && drone->irreparable && drone->epave_etat.empty();
    co_await vue(zone + v3(0, 0, 10), 95.0, -PI / 2.0 + 0.6);
    co_await _reel(2.5);
    _propre();
    co_await _reel(0.2);
    co_await capture("regles3b_paliers_epave_debris_fantassins");
    _note("Règle 1 : irréparable par paliers (< 1/4 épave, 1/4 à 1/2 une chance sur deux, > 1/2 débris), carrousel +30 %, "
          "drone perdu, fantassins sans épave",
          paliers && ok_epave && ok_debris && ok_fantassins && ok_drone,
          moteur::formater("(Furet : excès 20 %% → %d %%, 35 %% → %d %%, 60 %% → %d %% ; Tarkan : 20 %% → %d %%, 35 %% → %d %% ; "
                           "sur la carte : épave %s, débris %s, fantassins sans épave %s, drone perdu %s)",
                           pour_cent(f20), pour_cent(f35), pour_cent(f60), pour_cent(t20), pour_cent(t35), ok_epave,
                           ok_debris, ok_fantassins, ok_drone));
  }
  if (!j || !L) co_return;

  // Règle 5 : le dépanneur, seul jusqu'à 450 m, sans limite sur ordre, et la réparation sur place.
  {
    const LienU bison = premier("bison"), bastion = premier("bastion");
    if (!bison || !bastion || !bison->depannage() || !epave) {
      _note("Règle 5 : Bison — seul jusqu'à 450 m, sans limite sur ordre, réparation sur place en 30 s d'une unité immobilisée",
            false, moteur::formater("(Bison %s, Bastion %s, épave %s)", static_cast<bool>(bison), static_cast<bool>(bastion),
                                    static_cast<bool>(epave)));
    } else {
      _teleporter(*bison, pres(bp + v3(30, 0, 30)));
      _teleporter(*bastion, pres(bp + v3(110, 0, 70)));
      co_await _jeu(4.0);
      if (!j || !bison || !bastion || !epave) co_return;
      const bool seul = bison->depannage()->cible_epave.get() != epave.get() && bison->depannage()->depannage.empty();
      co_await vue(bison->position() + v3(0, 0, 10), 160.0, -PI / 2.0 + 0.5);
      jeu->selectionner({bison.get()});
      bool accepte = jeu->ordre_depanner(epave.get());
      co_await _jeu(0.1);  // l'ordre part au pas suivant
      if (!j || !bison || !bastion || !epave) co_return;
      accepte = accepte && bison->depannage()->depannage == "aller" && bison->depannage()->cible_epave.get() == epave.get();
      const double distance = _dist2(bison->position(), epave->position());
      bison->_lacher_remorque();
      bison->arreter();
      bison->ordre = "aucun";

      bastion->pv = 0.1 * bastion->pv_max;
      const bool immobilisee = bastion->immobilisee();
      const glm::vec3 p0 = bastion->position();
      _ordonner(Ordre::Genre::aller, {bastion.get()}, {pres(p0 + v3(120, 0, 0))});
      co_await _jeu(3.0);
      if (!j || !bison || !bastion) co_return;
      const bool immobile = _dist2(bastion->position(), p0) < 1.0;

      co_await vue((bison->position() + bastion->position()) * 0.5f, 170.0, -PI / 2.0 + 0.5);
      co_await _reel(0.3);
      jeu->selectionner({bison.get()});
      co_await clic(moteur::BOUTON_DROIT, ecran(bastion->position() + v3(0, 1, 0)));
      if (!j || !bison || !bastion) co_return;
      const bool ordre_clic =
          bison->depannage()->depannage == "reparer" && bison->depannage()->cible_reparation.get() == bastion.get();

      a.regler_echelle_temps(4.0);
      double debut = -1.0, fin = -1.0;
      bool capturee = false;
      for (double t = 0.0; t < 150.0 && j && bison && bastion; t += 0.25) {
        if (debut < 0.0 && bison->reparation_t > 0.0) debut = jeu->temps;
        if (!capturee && bison->reparation_t > 12.0) {
          a.regler_echelle_temps(1.0);
          co_await vue(bastion->position() + v3(0, 0, 8), 70.0, -PI / 2.0 + 0.7);
          _propre();
          co_await _reel(0.4);
          co_await capture("regles3b_bison_reparation_sur_place");
          capturee = true;
          a.regler_echelle_temps(4.0);
          if (!j || !bison || !bastion) break;
        }
        if (debut >= 0.0 && bastion->pv >= 0.5 * bastion->pv_max - 0.1) {
          fin = jeu->temps;
          break;
        }
        co_await _jeu(0.25);
      }
      a.regler_echelle_temps(1.0);
      if (!j || !bastion) co_return;
      const double duree = fin >= 0.0 ? fin - debut : -1.0;
      const glm::vec3 p1 = bastion->position();
      _ordonner(Ordre::Genre::aller, {bastion.get()}, {pres(p1 + bastion->avant() * 45.0f)});
      co_await _jeu(7.0);
      if (!j || !bastion) co_return;
      const bool roule = _dist2(bastion->position(), p1) > 3.0 && !bastion->immobilisee();
      _note("Règle 5 : Bison — seul jusqu'à 450 m, sans limite sur ordre, réparation sur place en 30 s d'une unité immobilisée",
            seul && accepte && immobilisee && immobile && ordre_clic && duree > 27.0 && duree < 33.5 && capturee && roule,
            moteur::formater("(épave à %.0f m ignorée seul %s, acceptée sur ordre %s ; Bastion à 10 %% immobilisé %s (ne roule "
                             "plus %s), ordre au clic droit %s, réparé en %.1f s à %d %% des PV, roule de nouveau %s)",
                             distance, seul, accepte, immobilisee, immobile, ordre_clic, duree,
                             pour_cent(bastion->pv / std::max(1.0, bastion->pv_max)), roule));
    }
  }
  if (!j || !L) co_return;

  // Règle 5 : les convois d'épaves de la MSR.
  {
    const LienU lourde = jeu->_nouvelle("bastion", Unite::ARVEL, pres(bp + v3(30, 0, -30)), -PI / 2.0);
    const LienU legere1 = jeu->_nouvelle("furet", Unite::ARVEL, pres(bp + v3(40, 0, -10)), -PI / 2.0);
    const LienU legere2 = jeu->_nouvelle("furet", Unite::ARVEL, pres(bp + v3(45, 0, 8)), -PI / 2.0);
    co_await _jeu(0.2);
    if (!j || !L) co_return;
    for (const LienU& e : {lourde, legere1, legere2}) {
      if (!e) continue;
      e->pv = 5.0;
      toucher(*e, 10.0);
      e->epave_etat = "base";
      A().epaves_base.push_back(e);
    }
    std::shared_ptr<Convoi> cv = L->envoyer_arriere(Unite::ARVEL);
    std::vector<std::string> tailles;
    bool chargements = false;
    if (cv) {
      const auto& ch = cv->cargaison.charges;
      for (const auto& c : ch) tailles.push_back(std::to_string(c.size()));
      chargements = ch.size() == 2 && memes(ch[0], {lourde.get()}) && memes(ch[1], {legere1.get(), legere2.get()});
    }
    a.regler_echelle_temps(4.0);
    co_await attendre([&cv]() { return cv && cv->camions.size() >= 2; }, 30.0);
    a.regler_echelle_temps(1.0);
    if (!j || !L) co_return;
    LienU camion_lourd, camion_deux;
    if (cv)
      for (std::size_t k = 0; k < cv->camions.size() && k < cv->parts.size(); ++k) {
        const auto& ep = cv->parts[k].epaves;
        if (memes(ep, {lourde.get()})) camion_lourd = cv->camions[k];
        if (ep.size() == 2) camion_deux = cv->camions[k];
      }
    if (camion_deux) {
      co_await _jeu(2.0);
      if (!j) co_return;
      if (camion_deux) {
        co_await vue(camion_deux->position() + v3(0, 0, 6), 80.0, camion_deux->lacet + 0.4 * PI);
        _propre();
        co_await _reel(0.4);
        co_await capture("regles3b_camion_deux_epaves_legeres");
        if (camion_deux) toucher(*camion_deux, 99999.0);
      }
    }
    co_await _jeu(0.3);
    if (!j || !L) co_return;
    auto etat = [](const LienU& u) { return u ? u->epave_etat : std::string("?"); };
    const bool perdues = etat(legere1) == "perdue" && etat(legere2) == "perdue" && etat(lourde) == "convoi";
    _note("Règle 5 : un camion de la MSR emporte une épave lourde ou deux légères ; camion détruit = épaves perdues",
          chargements && camion_lourd && camion_deux && perdues,
          moteur::formater("(chargements %s, camion lourd %s, camion à deux épaves %s, détruit → légères « %s »/« %s », lourde « %s »)",
                           liste_texte(tailles), static_cast<bool>(camion_lourd), static_cast<bool>(camion_deux),
                           etat(legere1), etat(legere2), etat(lourde)));
  }
  if (!j || !L || !jeu->interface) co_return;

  // Règle 2 : le périmètre de la base, 80 m puis +20 m par amélioration, 140 m au plus ; drones 170 m.
  {
    std::vector<std::string> rayons = {moteur::formater("%.0f", L->rayon_perimetre(Unite::ARVEL))};
    std::vector<double> valeurs = {L->rayon_perimetre(Unite::ARVEL)};
    LienU second;
    int vus = 0;
    for (Unite* u : unites(Unite::ARVEL, "furet"))
      if (u->vivant && u->id_campagne > 0 && ++vus == 2) second = u;
    if (!second || !C) {
      _note("Règle 2 : périmètre de la base 80 m, +20 m par amélioration (bouton, payé en matières, gardé), 140 m au plus ; "
            "drones 170 m",
            false, "(pas de second Furet de la grille)");
      co_return;
    }
    _teleporter(*second, pres(bp + v3(0, 0, 95)));
    co_await _jeu(0.2);
    if (!j || !L || !second) co_return;
    const double distance = _dist2(second->position(), bp);
    const bool dehors = !L->dans_base(*second);
    C->accel = 0.0;
    const double kervo0 = C->ressources["kervo"], composants0 = C->ressources["composants"];
    for (int i = 0; i < 3; ++i) {
      if (Interface* I = jeu->interface.get(); I && I->btn_ameliorer)
        co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_ameliorer));
      co_await _image();
      if (!j || !L) co_return;
      valeurs.push_back(L->rayon_perimetre(Unite::ARVEL));
      rayons.push_back(moteur::formater("%.0f", valeurs.back()));
    }
    const bool paye = std::abs(kervo0 - C->ressources["kervo"] - 240.0) <= 0.5 &&
                      std::abs(composants0 - C->ressources["composants"] - 60.0) <= 0.5;
    C->accel = 1.0;
    if (Interface* I = jeu->interface.get(); I && I->btn_ameliorer)
      co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_ameliorer));
    co_await _image();
    co_await _image();
    if (!j || !L || !second) co_return;
    Interface* I = jeu->interface.get();
    const std::string texte = I && I->btn_ameliorer ? I->btn_ameliorer->texte() : "";
    const bool grise = I && I->btn_ameliorer && I->btn_ameliorer->desactive();
    const bool au_max = L->rayon_perimetre(Unite::ARVEL) == 140.0 && grise && texte == "Base au maximum";
    const bool dedans = L->dans_base(*second);

    bool drones = false;
    if (Unite* grive = premier("grive"); grive && furet) {
      _teleporter(*grive, bp + v3(160, 0, 0));
      _teleporter(*furet, pres(bp + v3(40, 0, -150)));
      co_await _jeu(0.2);
      if (!j || !L) co_return;
      drones = grive && furet && L->dans_base(*grive) && !L->dans_base(*furet) && _dist2(furet->position(), bp) > 140.0;
    }
    bool garde = false;
    if (C && C->niveau_base_dep == 3) {
      const auto t = moteur::Fichiers::lire(moteur::Fichiers::chemin_utilisateur(C->fichier));
      garde = t && t->find("\"niveau_base_dep\": 3") != std::string::npos;
    }
    const bool liste = valeurs == std::vector<double>{80.0, 100.0, 120.0, 140.0};
    co_await vue(bp + v3(60, 0, 20), 430.0, -PI / 2.0 + 0.5);
    _propre();
    if (I = jeu ? jeu->interface.get() : nullptr; I && I->btn_retirer)
      co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_retirer));
    co_await _reel(0.4);
    co_await capture("regles3b_perimetre_140m_confirmation_retrait");
    if (I = jeu ? jeu->interface.get() : nullptr; I && I->panneau_confirmer)
      if (auto* non = dynamic_cast<moteur::Controle*>(I->panneau_confirmer->trouver_descendant("Non")))
        co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*non));
    _note("Règle 2 : périmètre de la base 80 m, +20 m par amélioration (bouton, payé en matières, gardé), 140 m au plus ; "
          "drones 170 m",
          valeurs.front() == 80.0 && liste && dehors && dedans && paye && au_max && drones && garde,
          moteur::formater("(rayons %s, Furet à %.0f m dehors puis dedans %s/%s, payé 240 kervo + 60 composants %s, bouton « %s » "
                           "grisé %s, drone à 160 m dedans et Furet à 150 m dehors %s, sauvegardé %s)",
                           liste_texte(rayons), distance, dehors, dedans, paye, texte, grise, drones, garde));
  }
  // La suite du même scénario (retrait « Quitter », unités abandonnées, grâce d'absence, victoire) ne
  // se joue pas encore.
  _manque("_regles3b après le périmètre", "retrait « Quitter », unités abandonnées, grâce d'absence et victoire");
}

}  // namespace jeu
