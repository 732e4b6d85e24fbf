// La file des faits de la bataille, vidée une fois par image.
#include "scripts/combat/evenements.h"

namespace jeu {

void EvenementsBataille::noter(faits::Message&& f) {
  _file.emplace_back(std::move(f));
  _apres_ajout();
}
void EvenementsBataille::noter(faits::Alerte&& f) {
  _file.emplace_back(std::move(f));
  _apres_ajout();
}
void EvenementsBataille::noter(faits::DroneBrouille&& f) {
  _file.emplace_back(std::move(f));
  _apres_ajout();
}
void EvenementsBataille::noter(faits::UnitePerdue f) {
  _file.emplace_back(f);
  _apres_ajout();
}
void EvenementsBataille::noter(faits::Selection f) {
  _file.emplace_back(f);
  _apres_ajout();
}
void EvenementsBataille::noter(faits::Consignes f) {
  _file.emplace_back(f);
  _apres_ajout();
}
void EvenementsBataille::noter(faits::Commandes f) {
  _file.emplace_back(f);
  _apres_ajout();
}

void EvenementsBataille::_apres_ajout() {
  if (dans_un_pas && !dans_un_pas()) vider();
}

void EvenementsBataille::vider() {
  // Un abonné peut noter à son tour (une sélection refaite qui change une consigne) : ses faits sont
  // vidés dans une passe suivante, bornée.
  for (int passe = 0; passe < 4 && !_file.empty(); ++passe) {
    std::vector<Fait> file;
    file.swap(_file);
    bool selection_dite = false, pertes_dites = false, consignes_dites = false, commandes_dites = false;
    const bool lu = message.nombre_abonnes() > 0;
    auto une_fois = [](bool& dit, moteur::Signal<>& s) {
      if (dit) return;
      dit = true;
      s();
    };
    for (const Fait& f : file) {
      if (const auto* m = std::get_if<faits::Message>(&f)) {
        if (lu) message(texte_annonce(m->code, m->valeurs), couleur_annonce(m->code));
      } else if (const auto* a = std::get_if<faits::Alerte>(&f)) {
        if (alerte.nombre_abonnes() > 0) alerte(texte_annonce(a->code, a->valeurs));
      } else if (const auto* d = std::get_if<faits::DroneBrouille>(&f)) {
        if (!lu) continue;
        // Le nôtre : son type et son genre ; celui de l'ennemi : aussi le brouilleur qui l'a pris.
        const Annonce code = d->ennemi ? Annonce::drone_ennemi_brouille : Annonce::drone_brouille;
        const std::vector<ValeurAnnonce> v =
            d->ennemi ? std::vector<ValeurAnnonce>{d->type, d->feminin, d->brouilleur}
                      : std::vector<ValeurAnnonce>{d->type, d->feminin};
        message(texte_annonce(code, v), couleur_annonce(code));
      } else if (const auto* p = std::get_if<faits::UnitePerdue>(&f)) {
        if (p->selectionnee) une_fois(selection_dite, selection);
        une_fois(pertes_dites, pertes);
      } else if (std::holds_alternative<faits::Selection>(f)) {
        une_fois(selection_dite, selection);
      } else if (std::holds_alternative<faits::Consignes>(f)) {
        une_fois(consignes_dites, consignes);
      } else if (std::holds_alternative<faits::Commandes>(f)) {
        une_fois(commandes_dites, commandes);
      }
    }
  }
  // Ce qui reste après les passes attend l'image suivante ; la file ne grandit pas sans fin.
}

}  // namespace jeu
